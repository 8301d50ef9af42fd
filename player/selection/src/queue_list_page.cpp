/*
 * Shows the waiting songs of the play queue as a paged grid and carries out what the user chooses
 * for one of them. Refill reads the pending entries from CMissonManager, SetEntries turns them
 * into rows and ResetPages goes back to the first page; DrawPage then paints from those rows, not
 * from the queue. Activating a cell runs a modal choice dialog, hands the choice to Act and
 * refills the list. Since the queue can change while the list is shown, a row carries the entry's
 * serial and Act looks the entry up again.
 */
#include "selection/queue_list_page.h"

#include <cstdlib>
#include <memory>

#include "dialogs/message_dialogs.h"
#include "karvonet/main_interface.h"
#include "karvonet/song_records.h"
#include "kvgdi/brush.h"
#include "kvgdi/graphics.h"
#include "kvwin/queue.h"
#include "kvwin/window_api.h"
#include "player/karvona_player_app.h"
#include "player/karvona_player_dlg.h"
#include "player/main_dialog_messages.h"
#include "player/play_queue.h"
#include "player/play_queue_entries.h"
#include "uikit/image_res_manager.h"

namespace selection {

namespace {

enum QueueChoice { kQueueSing = 1, kQueueFirst = 2, kQueueRemove = 3, kQueueScored = 6, kQueueKeep = 7 };
// The song column starts 46.875 after the number. The singer column is placed from the right edge
// instead: it starts 93.125 before it and is 75 wide, which leaves 18.125 at the end of the cell.
constexpr float kQueueNumberWidth = 46.875f;
constexpr float kSongWidth = 125.0f;
constexpr float kSingerWidth = 75.0f;
constexpr float kSingerFromRight = 93.125f;

}  // namespace

// Moves a slide by one step and returns true once it has arrived. Direction 38 runs the offset
// down towards 0, other values run it up towards height. Steps are largest halfway: with height
// 400, offset 100 gives e = -200 and a step of 150, offset 200 gives e = 0 and a step of 200.
bool QueueSlideStep(int& offset, int height, int direction) {
    // Without a height there is nothing to slide, and the divisions below would be by zero.
    if (height <= 0) return true;
    const long long o = std::llabs(offset);
    const long long e = o - std::llabs(o - height);
    int step = int(200.0 - 200.0 * double(e * e) / double(height) / double(height));
    // At either end the curve gives 0 (offset 0 of 400: e = -400), so a fixed step of 3 keeps the
    // slide moving.
    if (step < 15) step = 3;
    offset += direction == 38 ? -step : step;
    // The last step may overshoot, so arrival is tested as a bound with a tolerance of 2, not as
    // equality.
    return direction == 38 ? offset <= 2 : offset >= height - 2;
}

CDlgMissonList::CDlgMissonList(const std::wstring& windowName, kvwin::Wnd* parent, UINT templateId)
    : CGridListPage(templateId, windowName, parent) {
    m_pageRowFirstButton = kNextButton;
    m_escapeCloses = true;
    m_textColour = 0xFFFFFFFF;
    m_focusedColour = 0xFFB3FFFF;
    SetTitle(L"已点歌曲");   // the definition is the singer list's
}

BOOL CDlgMissonList::OnInitDialog() {
    CGridListPage::OnInitDialog();
    SetWindowText(L"CDlgMissonList");   // known by its class: its definition is the singer list's
    SetAutoHide(0, 5000);
    // The entries may have been set before the window existed, when FillItems could not redraw;
    // this call catches up.
    FillItems();
    const kvgdi::RectF first = CellRect(0);
    POINT centre{LONG(first.X + first.Width / 2), LONG(first.Y + first.Height / 2)};
    ClientToScreen(&centre);
    ::SetCursorPos(centre.x, centre.y);
    return TRUE;
}

void CDlgMissonList::SetTypeImage(const std::wstring& imageName) {
    SetTypePicture(*this, L"SongerList\\TypeImage", imageName);
}

// Null entries are skipped, so the row count can be lower than the number of pointers passed in.
// Nothing is redrawn here; ResetPages must follow to bring the page count and focus in line.
void CDlgMissonList::SetEntries(const std::vector<CBaseMisson*>& entries) {
    m_entries.clear();
    m_entries.reserve(entries.size());
    for (CBaseMisson* entry : entries) {
        if (entry != nullptr) m_entries.push_back({entry->Serial(), entry->m_song, entry->GetKind()});
    }
}

void CDlgMissonList::ResetPages() {
    const int count = int(m_entries.size());
    // Rounds up: kRowsPerPage + 1 entries make 2 pages, and an empty queue makes 0, which
    // NextPage, PrevPage and PageNumberText test for.
    m_pageCount = (count + kRowsPerPage - 1) / kRowsPerPage;
    m_currentPage = 0;
    m_previousPage = 0;
    ResetSlide();
    // With no entries there is no cell to focus, so the focus goes to the row of page buttons.
    m_cell = count > 0 ? GridCell{0, 0} : GridCell{kPageButtonRow, 0};
    m_itemFocused = count > 0;
    ShowPageButtons();
    FillItems();
}

// Rows in use on the current page, held between 0 and kRowsPerPage; only the last page can have
// fewer than a full set.
int CDlgMissonList::FilledCount() const {
    const int left = int(m_entries.size()) - m_currentPage * kRowsPerPage;
    return left < 0 ? 0 : left > kRowsPerPage ? kRowsPerPage : left;
}

std::wstring CDlgMissonList::PageNumberText() const {
    if (m_pageCount == 0) return {};
    // Pages count from 0 inside the class and from 1 on screen: page 0 of 3 reads "1/3".
    return std::to_wstring(m_currentPage + 1) + L"/" + std::to_wstring(m_pageCount);
}

std::wstring CDlgMissonList::PageText() const {
    const UIStringDef* text = m_records.FindStringByKey(L"PageTxt");
    return text != nullptr ? text->text : std::wstring();
}

// Writes the page number into the PageTxt definition, from which PageText reads it back. The
// redraws need a window, but the text is stored without one too.
void CDlgMissonList::FillItems() {
    if (UIStringDef* text = Records().FindStringByKey(L"PageTxt")) {
        text->text = PageNumberText();
        if (GetSafeHwnd() != nullptr) RedrawRect(&text->rect);
    }
    if (GetSafeHwnd() != nullptr) RedrawRect(&m_listRect);
}

void CDlgMissonList::NextPage() {
    // An empty queue has no page to go to.
    if (m_pageCount == 0) return;
    m_previousPage = m_currentPage;
    // Wraps round: with 3 pages the order is 0, 1, 2, 0. The old page is saved first because the
    // slide needs both.
    m_currentPage = m_currentPage + 1 == m_pageCount ? 0 : m_currentPage + 1;
    FillItems();
    StartSlide(m_previousPage, m_currentPage, 40);
}

void CDlgMissonList::PrevPage() {
    if (m_pageCount == 0) return;
    m_previousPage = m_currentPage;
    m_currentPage = m_currentPage == 0 ? m_pageCount - 1 : m_currentPage - 1;
    FillItems();
    StartSlide(m_previousPage, m_currentPage, 38);
}

bool CDlgMissonList::SlideStep(int& offset, int height, int direction) { return QueueSlideStep(offset, height, direction); }

std::wstring CDlgMissonList::ItemToolTip(int index) const {
    return index >= 0 && index < kRowsPerPage ? m_toolTips[index] : std::wstring();
}

// Paints any page, not just the current one, so a page sliding out can be drawn as well. Row k
// shows entry page * kRowsPerPage + k, and drawing stops at the first row without an entry.
void CDlgMissonList::DrawPage(kvgdi::Graphics* graphics, int page, int focused) {
    const kvgdi::SolidBrush text{kvgdi::Color(m_textColour)};
    const kvgdi::SolidBrush focusedText{kvgdi::Color(m_focusedColour)};
    const kvgdi::SolidBrush singer{kvgdi::Color(m_singerColour)};
    CImageResManager* store = CImageResManager::GetInstance();
    kvgdi::Bitmap* selected = store->GetImage(L"SongList\\SelectItem_BK");
    for (int k = 0; k < kRowsPerPage; ++k) {
        const std::size_t at = std::size_t(page) * kRowsPerPage + std::size_t(k);
        if (page < 0 || at >= m_entries.size()) break;
        const QueuedSong& entry = m_entries[at];
        const kvgdi::RectF cell = CellRect(k);
        const float x = cell.X + 5;
        // The content is inset by 5 on both sides, so this is the cell's right edge less 5.
        const float right = x + cell.Width - 10;
        std::wstring number = std::to_wstring(at + 1);
        // Pads the number with blanks to five characters: entry 12 becomes "12" and three blanks.
        // Longer numbers stay as they are; the size test keeps the unsigned subtraction from
        // wrapping.
        number += std::wstring(number.size() < 5 ? 5 - number.size() : 0, L' ');
        const kvgdi::RectF numberBox(x, cell.Y, kQueueNumberWidth, cell.Height);
        const kvgdi::RectF songBox(x + kQueueNumberWidth, cell.Y, kSongWidth, cell.Height);
        const kvgdi::RectF singerBox(right - kSingerFromRight, cell.Y, kSingerWidth, cell.Height);
        kvgdi::RectF songSize;
        kvgdi::RectF singerSize;
        graphics->MeasureString(entry.song.m_strSongName.c_str(), int(entry.song.m_strSongName.size()), &m_font,
                                kvgdi::PointF(0, 0), &songSize);
        graphics->MeasureString(entry.song.m_strSingerName.c_str(), int(entry.song.m_strSingerName.size()), &m_font,
                                kvgdi::PointF(0, 0), &singerSize);
        const bool overflow = songSize.Width > kSongWidth || singerSize.Width > kSingerWidth;
        // Only the current page may write the tips, or another page drawn during a slide would
        // replace them. A tip is set when either name is wider than its column, otherwise it is
        // emptied.
        if (page == m_currentPage) m_toolTips[k] = overflow ? entry.song.m_strSongName + L"  " + entry.song.m_strSingerName : L"";
        const bool isFocused = k == focused;
        if (isFocused && selected != nullptr) graphics->DrawImage(selected, kvgdi::RectF(x, cell.Y, cell.Width - 10, cell.Height));
        const kvgdi::SolidBrush& brush = isFocused ? focusedText : text;
        graphics->DrawString(number.c_str(), int(number.size()), &m_font, numberBox, &m_centredFormat, &brush);
        graphics->DrawString(entry.song.m_strSongName.c_str(), int(entry.song.m_strSongName.size()), &m_font, songBox,
                             &m_leftFormat, &brush);
        graphics->DrawString(entry.song.m_strSingerName.c_str(), int(entry.song.m_strSingerName.size()), &m_font,
                             singerBox, &m_leftFormat, &singer);
        if (entry.kind == kMissonRec) {
            if (kvgdi::Bitmap* mark = store->GetImage(L"SongList\\Record")) {
                graphics->DrawImage(mark, right - float(mark->GetWidth()), cell.Y);
            }
        } else if (entry.kind == kMissonSingGrading) {
            if (kvgdi::Bitmap* mark = store->GetImage(L"SongList\\PingFen")) {
                graphics->DrawImage(mark, right - float(mark->GetWidth()) - 8, cell.Y + 8);
            }
        }
    }
}

void CDlgMissonList::ActivateItem(int index) {
    const std::size_t at = std::size_t(m_currentPage) * kRowsPerPage + std::size_t(index);
    // A negative index has wrapped to a huge value in the line above, but it is rejected here
    // before any entry is read.
    if (m_listMode != 2 || index < 0 || at >= m_entries.size()) return;
    const QueuedSong song = m_entries[at];   // the list is refilled before the choice returns
    int choice = CDlgRSSel::kNoChoice;
    {
        CDlgRSSel dialog(L"CMOrderedSelectDlg", this);
        dialog.SetSongName(song.song.m_strSongName);
        dialog.DoModal();
        choice = dialog.Choice();
    }
    // The dialog was destroyed at the end of the block above, so the main window must not keep a
    // pointer to it.
    if (CKarvonaPlayerDlg* main = GetMainDialog()) main->m_pRSSelDlg = nullptr;
    Act(song, choice);
    // The page's window may have been closed while the modal dialog ran.
    if (GetSafeHwnd() != nullptr) Refill();
}

void CDlgMissonList::Act(const QueuedSong& song, int choice) {
    CMissonManager* queue = CMissonManager::GetInstance();
    switch (choice) {
    case kQueueSing:
        // Queues a new item made from the song; the entry already in the list stays where it is.
        if (queue != nullptr) queue->AddMisson(new CMissonSing(song.song));
        break;
    case kQueueScored:
        if (queue != nullptr) queue->AddMisson(new MissonSingGrading(song.song));
        break;
    case kQueueFirst:
        // An entry that started or ended meanwhile is not queued again.
        if (CBaseMisson* entry = queue != nullptr ? queue->FindPending(song.serial) : nullptr) {
            // The same object is taken out and put back at the front, so it must not be deleted
            // here.
            queue->RemovePending(entry);
            queue->InsertMissonFirst(entry);
        }
        break;
    case kQueueRemove:
        if (CBaseMisson* entry = queue != nullptr ? queue->FindPending(song.serial) : nullptr) {
            // RemovePending only unlinks the entry, so it is deleted afterwards. The serial lookup
            // matters: an entry no longer pending gives null and is left alone.
            queue->RemovePending(entry);
            delete entry;
        }
        break;
    case kQueueKeep:
        if (CKarvonaPlayerApp* app = GetPlayerApp(); app != nullptr && app->m_pMainInterface != nullptr) {
            const SongInfoRecord record = MakeSongInfoRecord(song.song, true);
            app->m_pMainInterface->AndSongInfoToSongBook(&record);
        }
        break;
    default:   // 0 (the entry is queued already), 4, 5, 8, 9: nothing
        break;
    }
}

void CDlgMissonList::Refill() {
    std::vector<CBaseMisson*> pending;
    if (CMissonManager* queue = CMissonManager::GetInstance(); queue != nullptr && queue->GetPendingCount() > 0) {
        // The range includes its last index: 3 pending entries are asked for as 0 to 2. An empty
        // queue skips the call and clears the list.
        queue->GetPendingRange(0, queue->GetPendingCount() - 1, pending);
    }
    SetEntries(pending);
    ResetPages();
    if (m_cell.row < kGridRows) SetFocusCell(m_cell.row, m_cell.column, false);
}

void CDlgMissonList::OnButtonClick(int id) {
    if (id != kCloseButton) {
        CGridListPage::OnButtonClick(id);
        return;
    }
    ShowMenuButtons();
    OnCancel();
}

}  // namespace selection
