// The song list page: its life, its messages, paging and the pages' arrival.
#include "selection/song_list_page.h"

#include <cmath>
#include <utility>

#include "dialogs/menu_pages.h"
#include "dialogs/menus.h"
#include "dialogs/multi_dlg_list.h"
#include "karvonet/main_interface.h"
#include "karvonet/song_interface.h"
#include "kvwin/keys.h"
#include "kvwin/queue.h"
#include "kvwin/window_api.h"
#include "player/karvona_player_app.h"
#include "player/karvona_player_dlg.h"
#include "player/main_dialog_messages.h"
#include "uikit/kit_accelerators.h"

namespace selection {

namespace {

// Milliseconds the page may stay idle, handed to SetAutoHide when the dialog is initialised.
constexpr int kIdleHideMs = 10000;
constexpr const wchar_t* kTypeImage = L"SongList\\TypeImage";
// Marks which way the running slide goes. TurnPage sets one of the two values, and OnPageArrived
// and OnTimer only compare against them.
constexpr int kSlideToPrevious = 38;
constexpr int kSlideToNext = 40;

}  // namespace

CSongListPage::CSongListPage(const std::wstring& windowName, kvwin::Wnd* parent, UINT templateId)
    : CNamedPage(SelectionTemplate(templateId), windowName, parent) {
    LayoutRows();
}

CSongListPage::~CSongListPage() {
    // The main dialog may already point at a newer list page, so the pointer is cleared only while
    // it still names this one. OnDestroy makes the same check, because a window can go before its
    // object does.
    if (CKarvonaPlayerDlg* main = GetMainDialog(); main != nullptr && main->m_pListPage == this) main->m_pListPage = nullptr;
}

// Takes the geometry and colours from the page's named string elements. The rectangle of 5006 is a
// single row, and the list area is six of them: a row from 100 to 140 gives a height of 40 and a
// list 240 high. An element that is not found leaves its own measures as they were.
void CSongListPage::LayoutRows() {
    m_focus = {12, 0, 0};
    m_rowsDrawn = 0;
    const UIStringDef* list = FindString(5006);
    const UIStringDef* name = FindString(5002);
    const UIStringDef* singer = FindString(5003);
    // Without the list's elements the page lists nothing rather than guessing a layout.
    if (list != nullptr) {
        m_x0 = list->rect.left;
        m_y0 = list->rect.top;
        m_rowHeight = list->rect.bottom - list->rect.top;
        m_listWidth = list->rect.right - list->rect.left;
    }
    if (name != nullptr) m_nameWidth = name->rect.right - name->rect.left + 50;
    if (singer != nullptr) {
        m_singerLeft = singer->rect.left;
        m_singerWidth = singer->rect.right - singer->rect.left;
    }
    m_nameColour = StringColour(name);
    m_singerColour = StringColour(singer);
    m_selectedNameColour = StringColour(FindString(5004));
    m_selectedSingerColour = StringColour(FindString(5005));
    m_listRect = RECT{m_x0, m_y0, m_x0 + m_listWidth, m_y0 + 6 * m_rowHeight};
    if (m_listWidth > 0 && m_rowHeight > 0) {
        // Twice the list's height, so that two pages fit one above the other while sliding.
        // Without a usable row size there is no bitmap, and OnPageArrived then redraws at once
        // instead of sliding.
        m_slideImage = std::make_unique<kvgdi::Bitmap>(m_listWidth, 12 * m_rowHeight, kvgdi::PixelFormat32bppARGB);
    }
    m_currentPage = 1;
    m_pageCount = 1;
}

BOOL CSongListPage::OnInitDialog() {
    CNamedPage::OnInitDialog();
    ModifyStyle(0, WS_CLIPCHILDREN);
    SetAutoHide(1, kIdleHideMs);
    TakeButtonRects();
    ShowPageButtons();
    InitToolTip(m_toolTip);
    return TRUE;
}

// The slide timer and steady painting are stopped while the window still exists; the base class
// finishes the destruction last.
void CSongListPage::OnDestroy() {
    KillTimer(TIMER_SONG_PAGE_SLIDE);
    EndSteadyPainting();
    ShowMenuButtons();
    if (CKarvonaPlayerDlg* main = GetMainDialog(); main != nullptr && main->m_pListPage == this) main->m_pListPage = nullptr;
    CNamedPage::OnDestroy();
}

void CSongListPage::HidePage() { HideMenuPage(*this); }

void CSongListPage::TakeButtonRects() {
    for (int i = 0; i < 5; ++i) {
        // The five buttons must keep consecutive ids from kNextButton up. GetWindowRect gives
        // screen coordinates, so the stored rectangles are not relative to the page.
        if (kvwin::Wnd* button = GetDlgItem(kNextButton + i)) button->GetWindowRect(&m_buttonRects[i]);
    }
}

void CSongListPage::OnSize(UINT type, int width, int height) {
    CNamedPage::OnSize(type, width, height);
    TakeButtonRects();
}

void CSongListPage::ShowPageButtons() {
    const bool paged = m_pageCount >= 2;
    for (int id : {kNextButton, kPrevButton}) {
        if (kvwin::Wnd* button = GetDlgItem(id)) {
            button->EnableWindow(paged);
            button->ShowWindow(paged ? SW_SHOW : SW_HIDE);
        }
    }
}

void CSongListPage::SetTypeImage(const std::wstring& imageName) { SetTypePicture(*this, kTypeImage, imageName); }

// Starts a new list at page 1 of 1; the real page and count come from the header of the first
// reply. UM_PAGE_SHOW is posted, so OnPageShow runs only after this method has returned. The kind
// and keyword are kept because RequestPage sends them again for later pages.
void CSongListPage::Query(int kind, const std::wstring& keyword) {
    m_queryKind = kind;
    m_keyword = keyword;
    m_currentPage = 1;
    m_pageCount = 1;
    m_listShown = false;
    PostMessage(UM_PAGE_SHOW);
    CKarvonaPlayerApp* app = GetPlayerApp();
    if (app != nullptr && app->m_pSongInterface != nullptr) app->m_pSongInterface->GetSongList(kRowsPerPage, 1, kind, keyword);
    ShowKeyedString(*this, kDownloadTip, true);
}

// Page numbers start at 1 and cache indexes at 0, hence the minus one. While the current page has
// no rows yet, the rows of the page before the turn stay in use, so the list does not go blank
// during a request.
const std::vector<SongRecord>& CSongListPage::CurrentRows() const {
    const std::vector<SongRecord>& rows = m_cache.Rows(m_currentPage - 1);
    return rows.empty() ? m_cache.Rows(m_previousPage - 1) : rows;
}

// Must choose by the same test as CurrentRows, or the page number would not belong to the rows in
// use.
int CSongListPage::PageOfRows() const { return m_cache.Rows(m_currentPage - 1).empty() ? m_previousPage : m_currentPage; }

const SongRowItem* CSongListPage::RowItem(int index) const {
    const auto found = m_rowItems.find(index);
    return found == m_rowItems.end() ? nullptr : &found->second;
}

void CSongListPage::RequestPage(int page) {
    // Tells StorePage that the coming reply answers a page turn and must not reset the page number
    // and count.
    m_waiting = true;
    CKarvonaPlayerApp* app = GetPlayerApp();
    if (m_listMode == kSongBookMode || m_listMode == kHistoryMode) {
        CMainInterface* main = app != nullptr ? app->m_pMainInterface : nullptr;
        if (main != nullptr && m_listMode == kSongBookMode) main->SongInfoFromSongBook(kRowsPerPage, page);
        if (main != nullptr && m_listMode == kHistoryMode) main->SongInfoFromHistorySongList(kRowsPerPage, page);
    } else if (app != nullptr && app->m_pSongInterface != nullptr) {
        app->m_pSongInterface->GetSongList(kRowsPerPage, page, m_queryKind, m_keyword);
    }
    ShowKeyedString(*this, kDownloadTip, true);
    ShowKeyedString(*this, kNoInformation, false);
}

// Moves one page and wraps at both ends: with 5 pages, a step of 1 from page 5 gives 6 and so 1,
// and a step of -1 from page 1 gives 0 and so 5. The direction comes from the step and not from
// the page numbers, so a wrap slides the same way as an ordinary turn. A cached page is announced
// at once; otherwise m_busy is left as it is until StorePage takes the reply.
void CSongListPage::TurnPage(int step) {
    if (m_pageCount <= 1) {
        m_busy = false;
        return;
    }
    // Must come before the focus changes, since it finds the row to clear through m_focus.
    ClearRowSelection();
    m_previousPage = m_currentPage;
    m_currentPage += step;
    if (m_currentPage > m_pageCount) m_currentPage = 1;
    if (m_currentPage < 1) m_currentPage = m_pageCount;
    m_slideDirection = step > 0 ? kSlideToNext : kSlideToPrevious;
    if (m_cache.Holds(m_currentPage - 1)) {
        PostMessage(UM_PAGE_ARRIVED);
        m_busy = false;
        return;
    }
    RequestPage(m_currentPage);
}

void CSongListPage::NextPage() { TurnPage(1); }
void CSongListPage::PrevPage() { TurnPage(-1); }

// Takes a reply's rows into the cache and decides what the page does with them. It returns false
// only for a reply that CheckSongReply rejects. A page that was already held has its rows replaced
// without any message.
bool CSongListPage::StorePage(std::vector<SongRecord> rows) {
    if (!CheckSongReply(rows)) {
        // Without a window there is nobody to post to, so the failure is then only returned.
        if (GetSafeHwnd() != nullptr) PostMessage(UM_LIST_DATA, 0, 1);
        return false;
    }
    // The header is read before the rows are moved into the cache, as they cannot be relied on
    // afterwards.
    const int page = rows.front().m_nPage;
    const int pageCount = rows.front().m_nPageCount;
    if (m_cache.Store(page - 1, std::move(rows))) return true;
    if (m_waiting) {
        // A reply for a page the user is no longer on is only cached; the wait goes on until the
        // current page's own reply comes.
        if (m_currentPage == page) {
            // The page count stays the first reply's: a later header cannot move the pages.
            PostMessage(UM_PAGE_ARRIVED);
            m_waiting = false;
            m_busy = false;
        }
        return true;
    }
    // Nobody was waiting for a turn, so this reply opens the list, and its header sets the page
    // and the count.
    m_currentPage = page;
    m_pageCount = pageCount;
    ShowPageButtons();
    PostMessage(UM_PAGE_SHOW);
    return true;
}

// Can run twice for one query: Query posts it before the reply, and StorePage posts it again when
// the first rows are in. With no rows the focus goes to the back button, and with rows it goes to
// the first row.
void CSongListPage::OnPageShow() {
    m_listShown = true;
    SetActiveWindow();
    if (!CurrentRows().empty()) {
        m_focus = {0, 0, kRowHolder};
    } else {
        m_focus = {13, 0, kBackButton};
        if (kvwin::Wnd* back = GetDlgItem(kBackButton)) back->SetFocus();
    }
    SetFocusRow(m_focus.focus);
    RedrawRect(&kPageNumberRect);
}

void CSongListPage::OnPageArrived() {
    // A slide still running is finished first, because the bitmap and the progress are about to be
    // used again.
    if (m_sliding) EndSlide();
    if (m_slideImage == nullptr) {
        RedrawRect(nullptr);
        return;
    }
    m_sliding = true;
    SetTimer(TIMER_SONG_PAGE_SLIDE, kSlideTickMs);
    BeginSteadyPainting();
    {
        kvgdi::Graphics graphics(m_slideImage.get());
        graphics.Clear(kvgdi::Color(0));
        // Shifts the drawing so that the list's top left corner falls on the corner of the bitmap.
        graphics.TranslateTransform(float(-m_listRect.left), float(-m_listRect.top));
        const float height = float(m_listRect.bottom - m_listRect.top);
        m_progress = 0.0f;
        // The earlier page above the later one: toward the next page the image moves up.
        const int upper = m_slideDirection == kSlideToPrevious ? m_currentPage : m_previousPage;
        const int lower = m_slideDirection == kSlideToPrevious ? m_previousPage : m_currentPage;
        // The slide starts on the old page. For a list 240 high, going back starts at offset 240,
        // where the old page lies in the lower half, and going on starts at 0.
        m_slideOffset = m_slideDirection == kSlideToPrevious ? int(height) : 0;
        DrawRows(&graphics, upper);
        graphics.TranslateTransform(0.0f, height);
        DrawRows(&graphics, lower);
    }
    const int rows = int(m_cache.Rows(m_currentPage - 1).size());
    // The new page may be shorter: focus on row 4 with 2 rows becomes row 1, and an empty page
    // gives row 0. Focus values from kRowsPerPage up are not rows and stay.
    if (m_focus.focus < kRowsPerPage && m_focus.focus >= rows) m_focus.focus = rows - 1 < 0 ? 0 : rows - 1;
    RedrawRect(&kPageNumberRect);
    // The list last: the ticks redraw the list's area, which then costs no new clip.
    SetFocusRow(m_focus.focus);
}

void CSongListPage::OnTimer(UINT_PTR id) {
    if (id != TIMER_SONG_PAGE_SLIDE) {
        CNamedPage::OnTimer(id);
        return;
    }
    // A tick can still be in the queue after the slide has ended; it must not move anything.
    if (!m_sliding) {
        KillTimer(TIMER_SONG_PAGE_SLIDE);
        return;
    }
    const float height = float(m_listRect.bottom - m_listRect.top);
    // The factor is about half of pi, so the sine runs from 0 to 1, quickly at first and then
    // slower. Halfway it is about 0.707: with a height of 240 the offset is 169 going on and 70
    // going back.
    const float s = std::sin(m_progress * 1.57095f / m_duration);
    m_slideOffset = m_slideDirection == kSlideToNext ? int(s * height) : int(height - s * height);
    m_progress += m_step;
    // The redraw follows EndSlide, so the last tick already paints with the slide switched off.
    if (m_progress >= m_duration) EndSlide();
    RedrawRect(&m_listRect);
}

void CSongListPage::EndSlide() {
    m_slideOffset = 0;
    m_sliding = false;
    KillTimer(TIMER_SONG_PAGE_SLIDE);
    EndSteadyPainting();
    // SendMessage runs the mouse handling at once, at position 0, 0; by then the slide's state is
    // already reset.
    SendMessage(WM_MOUSEMOVE, 0, 0);
}

void CSongListPage::OnListData(LPARAM failed) {
    if (failed != 0) ShowKeyedString(*this, kNoInformation, true);
    ShowKeyedString(*this, kDownloadTip, false);
}

void CSongListPage::ClearRowSelection() {
    const auto found = m_rowItems.find(m_focus.focus);
    if (found == m_rowItems.end()) return;
    found->second.selected = 0;
    found->second.overflow = 0;
}

// The old row is cleared before m_focus changes, as ClearRowSelection looks it up there. The row's
// item is created on first use. An index from kRowsPerPage up selects no row but still redraws the
// list.
void CSongListPage::SetFocusRow(int index) {
    ClearRowSelection();
    m_focus.focus = index;
    if (index < kRowsPerPage) m_rowItems[index].selected = 1;
    RedrawRect(&m_listRect);
}

LRESULT CSongListPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case UM_PAGE_SHOW:
        OnPageShow();
        return 0;
    case UM_PAGE_ARRIVED:
        OnPageArrived();
        return 0;
    case UM_LIST_DATA:
        OnListData(lParam);
        return 0;
    default:
        return CNamedPage::WindowProc(message, wParam, lParam);
    }
}

BOOL CSongListPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case kCmdRecord:
        RecordSong();
        return TRUE;
    case kCmdInsert:
        InsertSong();
        return TRUE;
    case kCmdOrderG:
    case kCmdOrderL:
        OrderSong(false);
        return TRUE;
    case kCmdNextPage:
        // Further key commands are dropped until the turn is settled: TurnPage clears the flag
        // when there is one page or the page is cached, and StorePage clears it when the reply
        // arrives.
        if (!m_busy) {
            m_busy = true;
            NextPage();
        }
        return TRUE;
    case kCmdPrevPage:
        if (!m_busy) {
            m_busy = true;
            PrevPage();
        }
        return TRUE;
    default:
        return CNamedPage::OnCommand(wParam, lParam);
    }
}

void CSongListPage::OnButtonClick(int id) {
    switch (id) {
    case kNextButton:
        NextPage();
        break;
    case kPrevButton:
        PrevPage();
        break;
    default:
        PressBottomButton(*this, id);
        break;
    }
}

bool StoreSongListPage(const std::vector<SongRecord>& rows, CListBase* listPage) {
    // The cast gives null both for a null pointer and for another kind of list page, and the rows
    // are then not stored. StorePage takes its rows by value, so the caller's vector is left
    // unchanged.
    auto* page = dynamic_cast<CSongListPage*>(listPage);
    return page != nullptr && page->StorePage(rows);
}

}  // namespace selection
