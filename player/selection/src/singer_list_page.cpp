/*
 * Shows singers in a grid, a page at a time, and opens the song list of the one chosen. A request
 * goes out through the song interface; StoreSingerListPage checks the reply, puts it in the shared
 * cache and posts a message to the open page, which reads the rows back from the cache. A page
 * already cached slides in at once, otherwise the slide waits for the reply. m_current and
 * m_previous hold the two pages that a slide draws, and a failed request falls back to the
 * previous one.
 */
#include "selection/singer_list_page.h"

#include <cmath>

#include "dialogs/menu_pages.h"
#include "karvonet/song_interface.h"
#include "kvgdi/brush.h"
#include "kvgdi/graphics.h"
#include "kvwin/queue.h"
#include "player/karvona_player_app.h"
#include "player/karvona_player_dlg.h"
#include "player/main_dialog_messages.h"
#include "selection/song_list_page.h"
#include "selection/song_openers.h"
#include "uikit/image_res_manager.h"

namespace selection {

namespace {

constexpr const wchar_t* kSearchResultImage = L"SongList\\搜索结果";

// The open singer page: the one page the replies go to (window thread).
CSingerListPage* g_listener = nullptr;

// Indexed by kind minus one, so the order must follow kinds 1 to 6: kind 3 takes the third
// picture.
const wchar_t* const kCategoryImages[] = {L"SongerList\\大陆男歌手", L"SongerList\\大陆女歌手",
                                          L"SongerList\\港台男歌手", L"SongerList\\港台女歌手",
                                          L"SongerList\\团体组合",   L"SongerList\\其他"};

}  // namespace

// An unknown page comes back as an empty vector, which GoToPage reads as not cached yet.
std::vector<player::SingerRecord> SingerPages::Page(int page) const {
    const auto found = m_pages.find(page);
    return found == m_pages.end() ? std::vector<player::SingerRecord>{} : found->second;
}

void SingerPages::Store(int page, std::vector<player::SingerRecord> rows) { m_pages[page] = std::move(rows); }

SingerPages& SingerPageCache() {
    static SingerPages pages;
    return pages;
}

// Judges a reply by the header in its first row: it must name the page asked for and a valid page
// count. Either way the open page hears of it by a posted message, and without an open page a good
// reply is still cached.
bool StoreSingerListPage(const std::vector<player::SingerRecord>& rows, int currentPage) {
    const bool believed = !rows.empty() && rows.front().page == currentPage &&
                          IsValidPageHeader(rows.front().page, rows.front().pageCount);
    if (!believed) {
        // The 1 in lParam is what OnListData takes as failure.
        if (g_listener != nullptr && g_listener->GetSafeHwnd() != nullptr) g_listener->PostMessage(UM_LIST_DATA, 0, 1);
        return false;
    }
    std::vector<player::SingerRecord> page(rows.begin(), rows.begin() + std::ptrdiff_t(std::min<std::size_t>(rows.size(), kRowsPerPage)));
    // Stored before the message is posted, because the message carries the page number alone and
    // OnPageArrived fetches the rows from the cache.
    SingerPageCache().Store(currentPage, std::move(page));
    if (g_listener != nullptr && g_listener->GetSafeHwnd() != nullptr) {
        g_listener->PostMessage(UM_SINGER_PAGE_ARRIVED, WPARAM(currentPage), 0);
    }
    return true;
}

CSingerListPage::CSingerListPage(const std::wstring& windowName, kvwin::Wnd* parent, UINT templateId)
    : CGridListPage(templateId, windowName, parent) {
    m_pageRowFirstButton = kPrevButton;
    m_textColour = StringColour(FindString(5002));
    m_focusedColour = StringColour(FindString(5004));
}

CSingerListPage::~CSingerListPage() {
    // Cleared only while it still points here; a page opened later may have taken the listener's
    // place.
    if (g_listener == this) g_listener = nullptr;
}

BOOL CSingerListPage::OnInitDialog() {
    CGridListPage::OnInitDialog();
    g_listener = this;
    return TRUE;
}

void CSingerListPage::OnDestroy() {
    ShowMenuButtons();
    if (g_listener == this) g_listener = nullptr;
    CGridListPage::OnDestroy();
}

void CSingerListPage::HidePage() { HideMenuPage(*this); }

void CSingerListPage::SetTypeImage(const std::wstring& imageName) {
    m_typeImage = imageName;
    SetTypePicture(*this, L"SongerList\\TypeImage", imageName);
}

void CSingerListPage::SetQuery(int kind, const std::wstring& keyword) {
    m_kind = kind;
    m_keyword = keyword;
}

void CSingerListPage::RequestPage(int page) {
    CKarvonaPlayerApp* app = GetPlayerApp();
    if (app != nullptr && app->m_pSongInterface != nullptr) app->m_pSongInterface->GetSingerList(kRowsPerPage, page, m_kind, m_keyword);
}

void CSingerListPage::StartQuery() {
    RequestPage(1);
    ShowKeyedString(*this, kDownloadTip, true);
}

void CSingerListPage::NextPage() {
    m_previousPage = m_currentPage;
    // Wraps round: after page 5 of 5 comes page 1. With a single page the result equals the
    // current page and nothing happens.
    const int page = m_currentPage + 1 > m_pageCount ? 1 : m_currentPage + 1;
    if (page == m_currentPage) return;
    m_currentPage = page;
    GoToPage(40);
}

void CSingerListPage::PrevPage() {
    m_previousPage = m_currentPage;
    // Wraps the other way: before page 1 comes the last page.
    const int page = m_currentPage - 1 < 1 ? m_pageCount : m_currentPage - 1;
    if (page == m_currentPage) return;
    m_currentPage = page;
    GoToPage(38);
}

// Expects m_previousPage and m_currentPage to be set already. The rows shown are kept in
// m_previous first, as both the slide and the fallback after a failure need them.
void CSingerListPage::GoToPage(int direction) {
    m_previous = m_current;
    std::vector<player::SingerRecord> page = SingerPageCache().Page(m_currentPage);
    if (!page.empty()) {
        m_current = std::move(page);
        m_progress = 0.0f;
        StartSlide(m_previousPage, m_currentPage, direction);
        return;
    }
    // Remembered for OnPageArrived, which starts the slide once the rows are there.
    m_pendingDirection = direction;
    ShowKeyedString(*this, kDownloadTip, true);
    ShowKeyedString(*this, kNoInformation, false);
    RequestPage(m_currentPage);
}

void CSingerListPage::OnPageArrived(int page) {
    ShowKeyedString(*this, kDownloadTip, false);
    std::vector<player::SingerRecord> rows = SingerPageCache().Page(page);
    if (rows.empty()) return;
    m_pageCount = rows.front().pageCount;
    // Page number and count come from the reply, so they replace what was assumed when asking.
    m_currentPage = rows.front().page;
    m_current = std::move(rows);
    ShowPageButtons();
    // No previous rows means that this is the first page of the query: there is nothing to slide
    // away from, so it is drawn directly.
    if (!m_previous.empty()) {
        m_progress = 0.0f;
        StartSlide(m_previousPage, m_currentPage, m_pendingDirection);
        return;
    }
    if (UIStringDef* pageText = Records().FindStringByKey(L"PageTxt")) {
        pageText->text = m_pageCount < 2 ? std::wstring() : PageNumberText();
    }
    // Focus in the grid returns to the first cell, while focus on a button row below stays where
    // it is.
    SetFocusCell(m_cell.row < kGridRows ? 0 : m_cell.row, m_cell.row < kGridRows ? 0 : m_cell.column, false);
    RedrawRect(nullptr);
}

void CSingerListPage::OnListData(LPARAM failed) {
    if (failed != 0) {
        // The page asked for did not come: the page shown before stays, with its number
        // and its singers still to be chosen.
        m_currentPage = m_previousPage;
        if (!m_previous.empty()) m_current = m_previous;
        ShowKeyedString(*this, kNoInformation, true);
        RedrawPageNumber();
    }
    ShowKeyedString(*this, kDownloadTip, false);
}

LRESULT CSingerListPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == UM_SINGER_PAGE_ARRIVED) {
        OnPageArrived(int(wParam));
        return 0;
    }
    if (message == UM_LIST_DATA) {
        OnListData(lParam);
        return 0;
    }
    return CGridListPage::WindowProc(message, wParam, lParam);
}

std::wstring CSingerListPage::PageNumberText() const {
    return std::to_wstring(m_currentPage) + L"/" + std::to_wstring(m_pageCount);
}

void CSingerListPage::DrawPage(kvgdi::Graphics* graphics, int page, int focused) {
    // A slide draws two pages; the one that is not current takes its rows from m_previous.
    const std::vector<player::SingerRecord>& rows = page == m_currentPage ? m_current : m_previous;
    const kvgdi::SolidBrush text{kvgdi::Color(m_textColour)};
    const kvgdi::SolidBrush focusedText{kvgdi::Color(m_focusedColour)};
    kvgdi::Bitmap* selected = CImageResManager::GetInstance()->GetImage(L"SongList\\SelectItem_BK");
    for (int k = 0; k < kRowsPerPage && k < int(rows.size()); ++k) {
        kvgdi::RectF box = CellRect(k);
        box.X += 5;
        box.Width -= 10;
        const std::wstring number = std::to_wstring(k + (page - 1) * kRowsPerPage + 1);
        // Numbers run on across pages and are padded to five characters, so 13 gets three spaces
        // before the separating one and the names stay roughly aligned.
        std::wstring line = number + std::wstring(number.size() < 5 ? 5 - number.size() : 0, L' ') + L" " +
                            rows[std::size_t(k)].singerName;
        if (k == focused && selected != nullptr) graphics->DrawImage(selected, box);
        graphics->DrawString(line.c_str(), int(line.size()), &m_font, box, &m_leftFormat, k == focused ? &focusedText : &text);
    }
}

bool CSingerListPage::SlideStep(int& offset, int height, int direction) {
    // A quarter sine wave starts fast and slows to a stop. At height 400 and progress 0.5 the sine
    // is about 0.707, giving offset 282, or 117 for direction 38, which runs from the full height
    // back to 0. Callers reset m_progress before a slide.
    const float s = std::sin(m_progress * 1.57095f);
    offset = direction == 38 ? int(float(height) - s * float(height)) : int(s * float(height));
    m_progress += 0.05f;
    return m_progress >= 1.0f;
}

void CSingerListPage::ActivateItem(int index) {
    // An index past the rows, as on a short last page, is ignored.
    if (index < 0 || index >= int(m_current.size())) return;
    const std::wstring singerNo = m_current[std::size_t(index)].singerNo;
    // Kinds outside 1 to 6 have no category picture and take the search result one.
    const std::wstring image = m_kind >= 1 && m_kind <= 6 ? kCategoryImages[m_kind - 1] : kSearchResultImage;
    OpenSongListPage(this, kKindSinger, singerNo, image, L"歌唱 - 歌星点歌 - 歌曲列表");
}

}  // namespace selection
