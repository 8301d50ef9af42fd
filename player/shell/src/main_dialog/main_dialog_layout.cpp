// The main dialog's layout: the lyric window's rows from the lyric area, and where the
// pages, notices, recording clock and menu buttons go when the dialog moves or resizes.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "karvona/karvona.h"
#include "kvwin/metrics.h"
#include "kvwin/window_api.h"
#include "player/karvona_player_app.h"
#include "player/karvona_player_dlg.h"
#include "player/neighbours/neighbours.h"
#include "uikit/kit_context.h"
#include "uikit/list_base.h"
#include "uikit/ui_numbers.h"

namespace {

// Places the windows that lie over the main dialog's client area and keeps them there when it
// moves or resizes. SetupLyricWindow reads the lyric area into m_lyricArea and derives
// m_lyricLayout from it and the client size; a move reuses that layout, a resize computes it
// again. The pop-ups are placed in screen terms, so they depend on m_ptPageOrigin, which OnMove
// stores before it places them.
constexpr const wchar_t* kLyricAreaElement = L"RectWndLyrics";
constexpr double kLyricFontShare = 0.75;
// The recording clock's place from the client area's right and bottom.
constexpr int kRecordClockRight = 72;
constexpr int kRecordClockBottom = 257;

// The lyric area of the dialog's definition, in client coordinates.
RECT ReadLyricArea(const std::wstring& windowName) {
    // Stays all zero when the table, the definition or the element is missing. ComputeLyricLayout
    // then sees an area of no height and gives the lyric window a quarter of the client.
    RECT area{};
    const UIDefinitionTable* table = uikit::GetUIDefinitionTable();
    const UIDefinitionTable::Definition* definition = table ? table->Find(windowName) : nullptr;
    if (definition == nullptr) return area;
    const double scale = uikit::GetKitProfile().designScale;
    for (const UIElement& element : *definition) {
        if (element.tag != kLyricAreaElement) continue;
        const int left = element.Number(L"LEFT");
        const int top = element.Number(L"TOP");
        area.left = uikit::ScaleDesign(left, scale);
        area.top = uikit::ScaleDesign(top, scale);
        area.right = uikit::ScaledEndFromSum(left, element.Number(L"WIDTH"), scale);
        area.bottom = uikit::ScaledEndFromSum(top, element.Number(L"HEIGHT"), scale);
        break;
    }
    return area;
}

int Width(const RECT& rect) { return rect.right - rect.left; }
int Height(const RECT& rect) { return rect.bottom - rect.top; }

}  // namespace

// The lyric window stands at the client's bottom, as high as the lyric area plus a quarter of the
// remaining client height. The rows are relative to that window and start below a strip as high as
// the area. For an area from 500 to 600 and a client height of 768, free is 100, h is 668 / 4 +
// 100 = 267 and d is 167 / 2 = 83. The window's top is 501, the rows run 100 to 183 and 183 to
// 266, and the font is 62.25 pixels.
LyricLayout ComputeLyricLayout(int areaTop, int areaBottom, int clientWidth, int clientHeight) {
    // In 64 bits and floating point: the area comes from the definition file.
    const long long a = areaTop;
    const long long b = areaBottom;
    const long long free = b - a;
    const double height = static_cast<double>(a + clientHeight - b) / 4.0 + static_cast<double>(free);
    const long long h = std::max<long long>(0, static_cast<long long>(std::clamp(height, -1e9, 1e9)));
    // A client lower than the lyric area makes h smaller than free; the rows then become empty
    // instead of turning upside down. Area height 100 and client height 60 give h = 90 and d = 0.
    const long long d = std::max<long long>(0, (a + h - b) / 2);
    auto clamped = [](long long value) { return static_cast<LONG>(std::clamp<long long>(value, INT32_MIN, INT32_MAX)); };
    LyricLayout layout;
    layout.window = {0, clamped(clientHeight - h), clientWidth, clientHeight};
    layout.upperRow = {0, clamped(free), clientWidth, clamped(free + d)};
    layout.lowerRow = {0, clamped(free + d), clientWidth, clamped(free + 2 * d)};
    layout.fontPixels = static_cast<float>(kLyricFontShare * static_cast<double>(d));
    return layout;
}

void CKarvonaPlayerDlg::SetupLyricWindow() {
    if (!m_lyricWnd) return;
    // Kept in a member because OnSize computes the layout from it without reading the definition
    // again.
    m_lyricArea = ReadLyricArea(WindowName());
    RECT client{};
    GetClientRect(&client);
    m_lyricLayout = ComputeLyricLayout(m_lyricArea.top, m_lyricArea.bottom, Width(client), Height(client));
    m_lyricWnd->SetRowRects(m_lyricLayout.upperRow, m_lyricLayout.lowerRow);
    if (CKarvonaPlayerApp* app = GetPlayerApp()) m_lyricWnd->SetRowFont(app->GetAltFontName(), m_lyricLayout.fontPixels);
    PlaceLyricWindow();
    m_lyricWnd->SetTimeSource(&KarvoGetMidiTime);
}

// The lyric window is a pop-up of its own over the client area: placed in screen terms.
void CKarvonaPlayerDlg::PlaceLyricWindow() {
    if (!m_lyricWnd || m_lyricWnd->GetSafeHwnd() == nullptr) return;
    const RECT& window = m_lyricLayout.window;
    ::MoveWindow(m_lyricWnd->GetSafeHwnd(), m_ptPageOrigin.x + window.left, m_ptPageOrigin.y + window.top, Width(window),
                 Height(window), TRUE);
}

// Moves just the top page of each stack. The size comes from the page's record, not from its
// present window, and the page is centred: a record 800 wide in a client of 1024 starts 112 from
// the left.
void CKarvonaPlayerDlg::PlaceStackTops() {
    RECT client{};
    GetClientRect(&client);
    player::Menus& menus = player::TheMenus();
    for (int stack : {player::kMainMenuStack, player::kSingMenuStack}) {
        CListBase* page = menus.TopPage(stack);
        if (page == nullptr || page->GetSafeHwnd() == nullptr) continue;
        const UIBackgroundDef& record = page->BackgroundRecord();
        page->MoveWindow(m_ptPageOrigin.x + (Width(client) - record.width) / 2, m_ptPageOrigin.y + record.top,
                         record.width, record.height);
    }
}

// The notices and the recording clock, on both a move and a resize; none is activated or
// brought forward.
void CKarvonaPlayerDlg::PlaceNoticesAndClock() {
    RECT client{};
    GetClientRect(&client);
    constexpr UINT kQuiet = SWP_NOZORDER | SWP_NOACTIVATE;
    // A hidden notice can be skipped, since ShowNoticeIn places it afresh whenever it is shown.
    if (m_noticeDlg && ::IsWindowVisible(m_noticeDlg->GetSafeHwnd()))
        ::SetWindowPos(m_noticeDlg->GetSafeHwnd(), nullptr, m_ptPageOrigin.x, m_ptPageOrigin.y, 0, 0, kQuiet | SWP_NOSIZE);
    if (m_bottomNoticeDlg && ::IsWindowVisible(m_bottomNoticeDlg->GetSafeHwnd()))
        ::SetWindowPos(m_bottomNoticeDlg->GetSafeHwnd(), nullptr, m_ptPageOrigin.x, m_ptPageOrigin.y, Width(client),
                       m_bottomNoticeDlg->RecordHeight(), kQuiet);
    // The two distances run to the clock's top left corner: in a client of 1024 by 768 it stands
    // 952 right of the page origin and 511 below it.
    if (m_pRecordTimer && m_pRecordTimer->Page().IsWindowVisible()) {
        const UIBackgroundDef& record = m_pRecordTimer->Page().BackgroundRecord();
        m_pRecordTimer->Page().SetWindowPos(nullptr, m_ptPageOrigin.x + Width(client) - kRecordClockRight,
                                            m_ptPageOrigin.y + Height(client) - kRecordClockBottom, record.width,
                                            record.height, kQuiet);
    }
}

void CKarvonaPlayerDlg::OnMove(int x, int y) {
    CKarvoFoundationDlg::OnMove(x, y);
    // Must come before the placing calls below, which add this origin to their client positions.
    m_ptPageOrigin = {x, y};
    uikit::GetKitHost().contentOrigin = m_ptPageOrigin;
    if (m_videoControl.GetSafeHwnd() != nullptr && m_videoControl.IsWindowVisible()) m_videoControl.RedrawWindow();
    PlaceLyricWindow();
    PlaceStackTops();
    PlaceNoticesAndClock();
    if (m_pMenuButtons != nullptr && m_pMenuButtons->GetSafeHwnd() != nullptr) {
        RECT client{};
        GetClientRect(&client);
        RECT panel{};
        m_pMenuButtons->GetWindowRect(&panel);
        m_pMenuButtons->SetWindowPos(nullptr, m_ptPageOrigin.x + (Width(client) - Width(panel)) / 2, m_ptPageOrigin.y, 0,
                                     0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void CKarvonaPlayerDlg::OnSize(UINT type, int width, int height) {
    CKarvoFoundationDlg::OnSize(type, width, height);
    PlaceStackTops();
    if (m_videoControl.GetSafeHwnd() != nullptr) {
        m_videoControl.MoveWindow(0, 0, width, height);
        if (m_pVideoPlayer) m_pVideoPlayer->FitVideo();
    }
    if (m_lyricWnd && m_lyricWnd->GetSafeHwnd() != nullptr) {
        // Rows, font and window come from one computation, so all three are renewed together. The
        // row rectangles are set before the window is moved.
        m_lyricLayout = ComputeLyricLayout(m_lyricArea.top, m_lyricArea.bottom, width, height);
        m_lyricWnd->SetRowRects(m_lyricLayout.upperRow, m_lyricLayout.lowerRow);
        if (CKarvonaPlayerApp* app = GetPlayerApp())
            m_lyricWnd->SetRowFont(app->GetAltFontName(), m_lyricLayout.fontPixels);
        PlaceLyricWindow();
    }
    PlaceNoticesAndClock();
    if (m_pMenuButtons != nullptr && m_pMenuButtons->GetSafeHwnd() != nullptr) {
        RECT window{};
        GetWindowRect(&window);
        RECT panel{};
        m_pMenuButtons->GetWindowRect(&panel);
        m_pMenuButtons->SetWindowPos(nullptr, window.left + (width - Width(panel)) / 2, window.bottom - height - 4, 0, 0,
                                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    Invalidate();
}

void CKarvonaPlayerDlg::OnGetMinMaxInfo(MINMAXINFO* info) {
    const int frame = ::GetSystemMetrics(SM_CXSIZEFRAME);
    const int caption = ::GetSystemMetrics(SM_CYCAPTION);
    // The minimum applies to the whole window, so the frame on both sides and the caption are
    // added to the wanted client size. A frame of 4 and a caption of 23 add 8 to the width and 31
    // to the height.
    info->ptMinTrackSize = {kClientWidth + 2 * frame, kClientHeight + caption + 2 * frame};
}

CKarvonaPlayerDlg::Area CKarvonaPlayerDlg::LayoutArea() { return {}; }
