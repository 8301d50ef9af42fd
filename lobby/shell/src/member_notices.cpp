// The exit choice, the gold microphone notice, the upgrade prompt and the balance notice.
#include "lobby/member_notices.h"

#include <algorithm>
#include <filesystem>

#include "karvo/text_codec.h"
#include "kvgdi/graphics.h"
#include "kvwin/messages.h"
#include "kvwin/metrics.h"
#include "kvwin/shell.h"
#include "kvwin/styles.h"
#include "kvwin/window_api.h"
#include "lobby/lobby_app.h"
#include "lobby/lobby_state.h"
#include "lobbykit/ini_files.h"
#include "uikit/image_res_manager.h"
#include "window_helpers.h"

namespace lobby {

using detail::PointInRect;

namespace {

constexpr kvgdi::ARGB kNoticeTextColor = 0xFE0C1E38;
constexpr UINT_PTR kNoticeTimer = 1;
// Milliseconds, so the notice stays for ten seconds before OnTimer closes it.
constexpr UINT kNoticeMs = 10000;
constexpr int kBarWidth = 61;

std::unique_ptr<kvgdi::Font> NoticeFont() { return detail::PixelFont(detail::ApplicationFamily(), 12); }

// The flag goes on the page's own string record; a page without that string is left as it is.
void Underline(CLobbyPage& page, int resId) {
    if (UIStringDef* string = page.FindString(resId)) string->underline = 1;
}

}  // namespace

// Clamping comes before scaling, so a percent outside 0 to 100 cannot push the bar past its frame.
// The division rounds down: 50 gives 61 * 50 / 100 = 30 pixels, 1 gives 0 and 100 gives the full
// 61.
int UpgradeBarFill(int percent) { return kBarWidth * std::clamp(percent, 0, 100) / 100; }

// ---------------------------------------------------------------- the exit choice

CExitSetupDlg::CExitSetupDlg(kvwin::Wnd* parent, int choice, int remember)
    : CLobbyPage(IDD_EXIT_SETUP, L"CExitSetupDlg", parent), m_choice(choice), m_remember(remember) {}

void CExitSetupDlg::LoadImages() {
    CImageResManager* store = CImageResManager::GetInstance();
    m_dot = store->GetImage(L"ExitSetup_RadioBtnInner");
    m_tick = store->GetImage(L"ExitSetup_CheckBoxInner");
}

BOOL CExitSetupDlg::OnInitDialog() {
    CLobbyPage::OnInitDialog();
    BecomeLayeredPopup();
    CentreOnScreen();
    if (kvwin::Wnd* ok = GetDlgItem(101)) ok->SetFocus();
    // The focus was set by hand above; FALSE keeps the dialog manager from moving it to its
    // default control.
    return FALSE;
}

void CExitSetupDlg::OnLButtonDown(UINT flags, POINT point) {
    // Spans both places of the dot that DrawContent uses, 99 to 103 for choice 0 and 119 to 123
    // for choice 1, so one redraw wipes the old dot and paints the new one. Move it together with
    // the coordinates there.
    static constexpr RECT kDots{104, 99, 108, 123};
    static constexpr RECT kTick{16, 158, 27, 168};
    if (PointInRect(kFirstRow, point) || PointInRect(kSecondRow, point)) {
        m_choice = PointInRect(kFirstRow, point) ? 0 : 1;
        RedrawRect(&kDots);
    } else if (PointInRect(kRememberBox, point)) {
        m_remember = m_remember != 0 ? 0 : 1;
        RedrawRect(&kTick);
    }
    // Reached by every press, also by one that has just changed the choice or the tick.
    detail::DragWindow(*this, point);
    CLobbyPage::OnLButtonDown(flags, point);
}

// Choice 0 puts the dot in the upper row and any other value in the lower one, 20 pixels further
// down. An image that was not found is left out and the rest is still drawn.
void CExitSetupDlg::DrawContent(kvgdi::Graphics* graphics) {
    if (graphics == nullptr) return;
    if (m_dot != nullptr) graphics->DrawImage(m_dot, kvgdi::Rect(104, m_choice == 0 ? 99 : 119, 4, 4));
    if (m_remember != 0 && m_tick != nullptr) graphics->DrawImage(m_tick, kvgdi::Rect(16, 158, 11, 10));
}

// The caller of DoModal reads m_choice and m_remember after IDOK and drops them after any other
// result. Buttons 100 and 102 therefore leave both the ini file and the application's flags as
// they were, even if the member has clicked other rows.
void CExitSetupDlg::OnButtonClick(int id) {
    if (id == 101) {
        SaveChoice();
        EndDialog(IDOK);
    } else if (id == 100 || id == 102) {
        EndDialog(IDCANCEL);
    }
}

// Writes only into an ini file that already exists; without one the choice still reaches the
// caller through the members, but is not stored. The error_code overload turns a failed check into
// false instead of an exception.
void CExitSetupDlg::SaveChoice() {
    const std::wstring path = CopyIniPath();
    std::error_code error;
    if (!std::filesystem::is_regular_file(karvo::WideToUtf8(path), error)) return;
    WriteIniString(kExitSetupSection, L"ExitFlg", std::to_wstring(m_choice), path);
    WriteIniString(kExitSetupSection, L"SaveFlg", std::to_wstring(m_remember), path);
}

// ---------------------------------------------------------------- the gold microphone notice

CInforGoldMicDlg::CInforGoldMicDlg(kvwin::Wnd* parent)
    : CLobbyPage(IDD_GOLD_MIC_NOTICE, L"CInforGoldMicDlg", parent),
      m_font(NoticeFont()),
      m_brush(kvgdi::Color(kNoticeTextColor)) {
    m_format.SetAlignment(kvgdi::StringAlignmentNear);
}

// Puts the notice in the bottom right corner, above the height of the task bar. On a 1920 by 1080
// screen with a task bar 40 high, a window of 200 by 100 goes to 1720, 940.
BOOL CInforGoldMicDlg::OnInitDialog() {
    CLobbyPage::OnInitDialog();
    BecomeLayeredPopup();
    RECT window{};
    GetWindowRect(&window);
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    // Zeroed, so that without a task bar window its height counts as 0 and the notice sits on the
    // screen's lower edge.
    RECT taskBar{};
    if (const HWND bar = ::FindWindow(L"Shell_TrayWnd", nullptr)) ::GetWindowRect(bar, &taskBar);
    SetWindowPos(HWND_TOPMOST, GetSystemMetrics(SM_CXSCREEN) - width,
                 GetSystemMetrics(SM_CYSCREEN) - height - (taskBar.bottom - taskBar.top), 0, 0,
                 SWP_NOSIZE | SWP_NOACTIVATE);
    ShowWindow(SW_SHOW);
    SetTimer(kNoticeTimer, kNoticeMs);
    return FALSE;
}

void CInforGoldMicDlg::DrawContent(kvgdi::Graphics* graphics) {
    if (graphics == nullptr) return;
    std::wstring nickname;
    {
        // The lock covers just the copy of the name; drawing then works on the copy and does not
        // hold up other threads.
        LockedLobby lobby = LockLobby();
        nickname = lobby->account.nickname.text;
    }
    graphics->DrawString(nickname.c_str(), -1, m_font.get(), kvgdi::RectF(70, 5, 100, 15), &m_format, &m_brush);
}

void CInforGoldMicDlg::OnTimer(UINT_PTR id) {
    if (id == kNoticeTimer) {
        // A window timer repeats until it is killed, so it is stopped before the dialog ends.
        KillTimer(kNoticeTimer);
        EndDialog(IDOK);
        return;
    }
    CLobbyPage::OnTimer(id);
}

// ---------------------------------------------------------------- the upgrade prompt

CShengjiDlg::CShengjiDlg(const std::wstring& windowName, kvwin::Wnd* parent)
    : CLobbyPage(IDD_UPGRADE_PROMPT, windowName, parent),
      m_member(windowName == L"CShengjiDlg_Y"),
      m_font(NoticeFont()),
      m_brush(kvgdi::Color(kNoticeTextColor)) {
    m_format.SetAlignment(kvgdi::StringAlignmentNear);
}

void CShengjiDlg::LoadImages() {
    CImageResManager* store = CImageResManager::GetInstance();
    m_progressIn = store->GetImage(L"progressIn");
    m_progressOut = store->GetImage(L"progressOut");
}

// The window name given to the constructor picks the variant: CShengjiDlg_Y sets m_member and gets
// the bar and the numbers, while any other name gets the underlined links 4001 and 4003.
BOOL CShengjiDlg::OnInitDialog() {
    CLobbyPage::OnInitDialog();
    BecomeLayeredPopup();
    if (!m_member) {
        Underline(*this, 4001);
        Underline(*this, 4003);
    }
    return TRUE;
}

void CShengjiDlg::DrawContent(kvgdi::Graphics* graphics) {
    if (graphics == nullptr || !m_member) return;
    LobbyAccount account;
    {
        LockedLobby lobby = LockLobby();
        // One copy under the lock keeps the bar and the four numbers from the same state of the
        // account.
        account = lobby->account;
    }
    if (m_progressOut != nullptr) graphics->DrawImage(m_progressOut, kvgdi::Rect(48, 28, kBarWidth, 9));
    const int fill = UpgradeBarFill(account.percent);
    // The filled part is laid over the frame from the same left edge; at a width of 0 there is
    // nothing to draw.
    if (m_progressIn != nullptr && fill > 0) graphics->DrawImage(m_progressIn, kvgdi::Rect(48, 28, fill, 9));
    auto number = [&](int value, kvgdi::REAL x, kvgdi::REAL y, kvgdi::REAL width, kvgdi::REAL height) {
        const std::wstring text = std::to_wstring(value);
        graphics->DrawString(text.c_str(), -1, m_font.get(), kvgdi::RectF(x, y, width, height), &m_format, &m_brush);
    };
    number(account.level, 30, 24, 61, 14);
    number(account.experience, 73, 24, 61, 14);
    number(account.songsLeft, 30, 40, 40, 15);
    number(account.recordingsLeft, 109, 40, 40, 15);
}

// The links are drawn strings, so a click is matched against their rectangles. Each variant
// answers to its own links, 4002 for the member and 4001 and 4003 otherwise; a string that is not
// found counts as not hit.
void CShengjiDlg::OnLButtonDown(UINT flags, POINT point) {
    auto hit = [&](int resId) {
        const UIStringDef* string = FindString(resId);
        return string != nullptr && PointInRect(string->rect, point);
    };
    if (!m_member && hit(4001)) {
        detail::OpenWebPage(kWebOpenSuite, true);
    } else if (!m_member && hit(4003)) {
        detail::OpenWebPage(kWebMemberHelp, true);
    } else if (m_member && hit(4002)) {
        detail::OpenWebPage(kWebExperience, true);
    }
    CLobbyPage::OnLButtonDown(flags, point);
}

// ---------------------------------------------------------------- the balance notice

CTipMoney::CTipMoney(const std::wstring& windowName, kvwin::Wnd* parent)
    : CLobbyPage(IDD_TIP_MONEY, windowName, parent), m_member(windowName == L"CTipMoney_Y") {}

// The background record holds the offset from the parent's window corner: a parent at 300, 200 and
// a record of 50, 60 give 350, 260. Without a parent, main stays zero and the offset counts from
// the screen's origin.
BOOL CTipMoney::OnInitDialog() {
    CLobbyPage::OnInitDialog();
    BecomeLayeredPopup();
    if (!m_member) Underline(*this, 4001);
    Underline(*this, 4003);
    RECT main{};
    if (kvwin::Wnd* parent = GetParent()) parent->GetWindowRect(&main);
    const UIBackgroundDef& record = BackgroundRecord();
    SetWindowPos(nullptr, main.left + record.left, main.top + record.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

}  // namespace lobby
