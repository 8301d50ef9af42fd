// The login window's overlay of edits and its waiting window.
#include "lobby/login_windows.h"

#include "karvonet/room_interface.h"
#include "kvgdi/gdi.h"
#include "kvwin/control_codes.h"
#include "kvwin/keys.h"
#include "kvwin/layered.h"
#include "kvwin/messages.h"
#include "kvwin/queue.h"
#include "kvwin/window_api.h"
#include "lobby/lobby_app.h"
#include "lobby/lobby_messages.h"
#include "lobby/login_dlg.h"
#include "uikit/flash_window.h"
#include "uikit/kit_utilities.h"
#include "window_helpers.h"

namespace lobby {
namespace {

// The waiting window's movie and where it plays.
constexpr const wchar_t* kWaitingMovie = L"\\Effect\\loginwaiting.swf";
constexpr int kMovieLeft = 118;
constexpr int kMovieTop = 113;
constexpr int kMovieSize = 100;

}  // namespace

// ---------------------------------------------------------------- the overlay

COnWindow::COnWindow(kvwin::Wnd* loginWindow) : kvwin::Dialog(IDD_LOGIN_OVERLAY, loginWindow), m_loginWindow(loginWindow) {}

BOOL COnWindow::OnInitDialog() {
    kvwin::Dialog::OnInitDialog();
    // The layered style must be set before the color key, since SetLayeredWindowAttributes fails
    // on a window without it.
    ModifyStyleEx(0, WS_EX_LAYERED);
    SetLayeredWindowAttributes(GetSafeHwnd(), kOverlayColorKey, 0, LWA_COLORKEY);
    // The edit members are bound to the dialog's controls here, so every call on them has to come
    // after these two lines.
    m_accountEdit.SubclassDlgItem(kAccountEditId, this);
    m_passwordEdit.SubclassDlgItem(kPasswordEditId, this);
    m_accountEdit.MoveWindow(0, 0, kOverlayWidth, 20);
    m_passwordEdit.MoveWindow(0, 43, kOverlayWidth, 20);
    m_accountEdit.SetLimitText(kLoginEditCharacters);
    m_passwordEdit.SetLimitText(kLoginEditCharacters);
    if (m_accountEdit.GetWindowTextLength() == 0) SetTexts(kAccountPlaceholder, L"");
    // FALSE tells the dialog manager to leave the focus where it is.
    return FALSE;
}

BOOL COnWindow::OnEraseBkgnd(HDC dc) {
    // The magenta ground vanishes, so only the two edits show over the login window.
    RECT client{};
    GetClientRect(&client);
    HBRUSH ground = ::CreateSolidBrush(kOverlayColorKey);
    ::FillRect(dc, &client, ground);
    ::DeleteObject(ground);
    return TRUE;
}

void COnWindow::OnPaint() { kvwin::Dialog::OnPaint(); }

// Gives the raw text, so an account left empty reads as kAccountPlaceholder here and the caller
// has to tell the two apart.
std::wstring COnWindow::AccountText() const { return m_accountEdit.GetWindowText(); }
std::wstring COnWindow::PasswordText() const { return m_passwordEdit.GetWindowText(); }

// Setting the account text raises EN_CHANGE as typing does. The flag lets OnAccountChange tell the
// two apart, so it must be up before the first SetWindowText and down after the last. An empty
// account shows the placeholder instead.
void COnWindow::SetTexts(const std::wstring& account, const std::wstring& password) {
    m_settingTexts = true;
    m_accountEdit.SetWindowText(account.empty() ? kAccountPlaceholder : account.c_str());
    m_passwordEdit.SetWindowText(password.c_str());
    m_settingTexts = false;
}

void COnWindow::SetEditFont(HFONT font) {
    m_accountEdit.SetFont(font);
    m_passwordEdit.SetFont(font);
}

void COnWindow::EnableEdits(BOOL enable) {
    m_accountEdit.EnableWindow(enable);
    m_passwordEdit.EnableWindow(enable);
}

// The focus comes first because OnAccountSetFocus may empty a placeholder; the length is then
// taken from what is left. Equal ends in SetSel select nothing and put the caret behind the last
// character.
void COnWindow::FocusAccount() {
    m_accountEdit.SetFocus();
    const int length = m_accountEdit.GetWindowTextLength();
    m_accountEdit.SetSel(length, length);
}

void COnWindow::OnAccountSetFocus() {
    if (AccountText() == kAccountPlaceholder) {
        // Without the flag, merely clicking into the account edit would count as a change and wipe
        // the password.
        m_settingTexts = true;
        m_accountEdit.SetWindowText(L"");
        m_settingTexts = false;
    }
}

void COnWindow::OnAccountKillFocus() {
    if (m_accountEdit.GetWindowTextLength() == 0) {
        m_settingTexts = true;
        m_accountEdit.SetWindowText(kAccountPlaceholder);
        m_settingTexts = false;
    }
}

void COnWindow::OnAccountChange() {
    // Another account is typed: the remembered password is not its password.
    if (m_settingTexts) return;
    m_passwordEdit.SetWindowText(L"");
}

BOOL COnWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == kAccountEditId) {
        switch (HIWORD(wParam)) {
        case EN_SETFOCUS: OnAccountSetFocus(); return TRUE;
        case EN_KILLFOCUS: OnAccountKillFocus(); return TRUE;
        case EN_CHANGE: OnAccountChange(); return TRUE;
        default: break;
        }
    }
    return kvwin::Dialog::OnCommand(wParam, lParam);
}

// TRUE means the message is used up. Enter sends the login press to the login window and waits
// until it is handled. Escape is swallowed, so the dialog's default cancel never sees it. Tab in
// the password edit leaves the overlay for the login window's control 101; Tab elsewhere, or
// without that control, takes the usual dialog path.
BOOL COnWindow::PreTranslateMessage(MSG* message) {
    if (message->message == WM_KEYDOWN) {
        switch (message->wParam) {
        case VK_RETURN:
            if (m_loginWindow != nullptr) m_loginWindow->SendMessage(UM_LOBBY_LOGIN_RESULT, kPressLogin, 0);
            return TRUE;
        case VK_ESCAPE: return TRUE;
        case VK_TAB:
            if (message->hwnd == m_passwordEdit.GetSafeHwnd() && m_loginWindow != nullptr) {
                if (kvwin::Wnd* login = m_loginWindow->GetDlgItem(101)) {
                    login->SetFocus();
                    return TRUE;
                }
            }
            break;
        default: break;
        }
    }
    return kvwin::Dialog::PreTranslateMessage(message);
}

// ---------------------------------------------------------------- the waiting window

CLoginWaitingDlg::CLoginWaitingDlg() : CLobbyPage(IDD_LOGIN_WAITING, L"Cxxxxdlg", nullptr) {}

BOOL CLoginWaitingDlg::OnInitDialog() {
    CLobbyPage::OnInitDialog();
    BecomeLayeredPopup();
    m_moviePath = ProgramPath(kWaitingMovie);
    // The window is made hidden and stays so until ShowWaiting.
    ShowWindow(SW_HIDE);
    return TRUE;
}

void CLoginWaitingDlg::DestroyFlash() { detail::DestroyWindowOf(m_flash); }

void CLoginWaitingDlg::ShowWaiting() {
    ShowWindow(SW_SHOW);
    // A movie left from an earlier call goes first, so two calls in a row do not leave two movie
    // windows.
    DestroyFlash();
    RECT window{};
    GetWindowRect(&window);
    // The movie is placed in screen coordinates: with the window at (300, 200) it covers (418,
    // 313) to (518, 413).
    const RECT movie{window.left + kMovieLeft, window.top + kMovieTop, window.left + kMovieLeft + kMovieSize,
                     window.top + kMovieTop + kMovieSize};
    CreateFlashWindow(movie, GetSafeHwnd(), m_flash, m_moviePath);
}

void CLoginWaitingDlg::HideWaiting() {
    ShowWindow(SW_HIDE);
    DestroyFlash();
}

// The movie window is placed by screen position and does not follow by itself, so each move sets
// it again at the same offsets that ShowWaiting uses.
void CLoginWaitingDlg::OnMove(int x, int y) {
    CLobbyPage::OnMove(x, y);
    if (m_flash == nullptr) return;
    RECT window{};
    GetWindowRect(&window);
    ::SetWindowPos(m_flash, nullptr, window.left + kMovieLeft, window.top + kMovieTop, kMovieSize, kMovieSize,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

// Cancels the login at the room service first, then tells the login dialog. The message is posted,
// so this window does not wait for the dialog's answer. Each part is skipped when its target does
// not exist.
void CLoginWaitingDlg::OnButtonClick(int id) {
    if (id != 101) return;
    CKarvoMobileApp* app = CKarvoMobileApp::Get();
    if (app != nullptr && app->Services().room != nullptr) app->Services().room->CancelLogIn();
    if (app != nullptr && app->LoginDialog() != nullptr) app->LoginDialog()->PostMessage(UM_LOBBY_LOGIN_CANCELLED);
}

// Enter and Escape both count as a click on the cancel button 101 and go no further.
BOOL CLoginWaitingDlg::PreTranslateMessage(MSG* message) {
    if (message->message == WM_KEYDOWN && (message->wParam == VK_RETURN || message->wParam == VK_ESCAPE)) {
        OnButtonClick(101);
        return TRUE;
    }
    return CLobbyPage::PreTranslateMessage(message);
}

LRESULT CLoginWaitingDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The whole window drags it.
    if (message == WM_NCHITTEST) return HTCAPTION;
    return CLobbyPage::WindowProc(message, wParam, lParam);
}

}  // namespace lobby
