// The login window: its set-up, the login with its result, the saved login, the two
// switches, the links, the service pause notice and the tray while signed out.
#include "lobby/login_dlg.h"

#include <algorithm>
#include <cwchar>

#include "karvo/copydata_protocol.h"
#include "karvonet/room_interface.h"
#include "kvgdi/brush.h"
#include "kvgdi/gdi.h"
#include "kvgdi/graphics.h"
#include "kvwin/keys.h"
#include "kvwin/messages.h"
#include "kvwin/metrics.h"
#include "kvwin/queue.h"
#include "kvwin/shell.h"
#include "kvwin/styles.h"
#include "kvwin/window_api.h"
#include "lobby/getter_classes.h"
#include "lobby/lobby_app.h"
#include "lobby/lobby_messages.h"
#include "lobby/lobby_state.h"
#include "lobby/login_windows.h"
#include "lobby/player_link.h"
#include "lobby_icons.h"
#include "lobbykit/comm_messagebox.h"
#include "lobbykit/lobby_kit.h"
#include "lobbykit/lobby_skin_button.h"
#include "uikit/image_res_manager.h"
#include "uikit/kit_utilities.h"
#include "window_helpers.h"

namespace lobby {

using detail::PointInRect;

namespace {

constexpr kvgdi::ARGB kNoticeColor = 0xFFFFB901;
constexpr int kWaitingWidth = 338;
// Tray menu 150.
constexpr UINT kLoginCommandShowPanel = 32780;
constexpr UINT kLoginCommandExit = 32781;

// The links of the window and the pages they open.
struct LoginLink {
    // The id of a text in the window's UI definition; that text's rectangle is the clickable area.
    int resId;
    int entry;
};
constexpr LoginLink kLinks[] = {
    {1005, kWebFindPassword},
    {1007, kWebRegister},
    {1008, kWebActivity},
    {1009, kWebNotices},
};

// Turns edges into a size: the edges (10, 20, 30, 50) become x 10, y 20, width 20, height 30.
kvgdi::Rect AsRect(const RECT& rect) {
    return kvgdi::Rect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

// A negative height asks for characters 15 units high, not for a cell of that height. The copy
// stops one short of the array, whose zeroed last element keeps a long name terminated. The caller
// owns the font and must delete it.
HFONT EditFont(const std::wstring& family) {
    LOGFONTW description{};
    description.lfHeight = -15;
    std::wcsncpy(description.lfFaceName, family.c_str(), std::size(description.lfFaceName) - 1);
    return ::CreateFontIndirect(&description);
}

// The lock ends with the return, so callers can go on to show windows or boxes without holding it.
bool ServicePaused() {
    LockedLobby lobby = LockLobby();
    return lobby->session.servicePaused != 0;
}

}  // namespace

// Messages listed here reach this class first. OnCommandMessage therefore has to hand the commands
// it doesn't know to CLobbyPage itself.
const kvwin::MessageEntry<CLoginDlg> CLoginDlg::kMessages[] = {
    {UM_LOBBY_LOGIN_RESULT, &CLoginDlg::OnLoginResult},
    {UM_LOBBY_LOGIN_CANCELLED, &CLoginDlg::OnLoginCancelled},
    {lobbykit::UM_LOBBY_TRAY_NOTIFY, &CLoginDlg::OnTrayNotify},
    {WM_COMMAND, &CLoginDlg::OnCommandMessage},
};

// A caller may supply its own file manager; without one the saved login is kept in the current
// directory, which InitInstance has set to the program's folder.
CLoginDlg::CLoginDlg(kvwin::Wnd* parent, std::unique_ptr<CLoginFileManager> files)
    : CLobbyPage(IDD_LOGIN_DIALOG, kLoginWindowName, parent),
      m_app(CKarvoMobileApp::Get()),
      m_files(files ? std::move(files) : std::make_unique<CLoginFileManager>(".")),
      m_account(kAccountPlaceholder) {
    m_noticeFont = detail::PixelFont(detail::ApplicationFamily(), 16);
    m_noticeFormat.SetAlignment(kvgdi::StringAlignmentNear);
}

CLoginDlg::~CLoginDlg() {
    // The window is destroyed first because OnDestroy still uses the overlay. The font goes last,
    // after the edits that draw with it.
    DestroyWindow();
    m_overlay.reset();
    if (m_editFont != nullptr) ::DeleteObject(m_editFont);
}

LRESULT CLoginDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return kvwin::RouteMessage<CLobbyPage>(this, kMessages, message, wParam, lParam);
}

// The pictures belong to the image store and are not freed here. DrawContent tests each one for
// null before drawing it.
void CLoginDlg::LoadImages() {
    CImageResManager* store = CImageResManager::GetInstance();
    m_rememberOff = store->GetImage(L"RememberN");
    m_rememberOn = store->GetImage(L"RememberY");
    m_lock = store->GetImage(L"Login_Lock");
}

int CLoginDlg::OnCreate(CREATESTRUCTW* create) {
    const int created = CLobbyPage::OnCreate(create);
    // Made here so that OnInitDialog can already give it a font and texts. It starts hidden and is
    // shown only together with this window, by ShowLoginWindow.
    m_overlay = std::make_unique<COnWindow>(this);
    if (m_overlay->Create(IDD_LOGIN_OVERLAY, this)) m_overlay->ShowWindow(SW_HIDE);
    return created;
}

BOOL CLoginDlg::OnInitDialog() {
    CLobbyPage::OnInitDialog();
    BecomeLayeredPopup();
    // Registering stores the window handle for the handlers, so it has to wait until the window
    // exists.
    if (m_app != nullptr) m_app->SetLoginDialog(this);
    SetWindowText(karvo::copydata::kLobbyWindowTitle);
    if (m_app != nullptr && m_app->TakeUpdaterStart()) kvwin::StartProgram(ProgramPath(kUpdaterProgram).c_str());

    m_editFont = EditFont(detail::ApplicationFamily());
    if (m_overlay) m_overlay->SetEditFont(m_editFont);
    ModifyStyle(0, WS_SYSMENU | WS_MINIMIZEBOX);
    SetWindowPos(nullptr, (GetSystemMetrics(SM_CXSCREEN) - kLoginWidth) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - kLoginHeight) / 2, kLoginWidth, kLoginHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(SW_SHOW);

    m_waiting = std::make_unique<CLoginWaitingDlg>();
    m_waiting->Create(IDD_LOGIN_WAITING, nullptr);
    m_trayIcon.Create(GetSafeHwnd(), LoadLobbyIcon(IDI_TRAY_SIGNED_OUT), IDR_LOGIN_TRAY_MENU);

    m_saved = m_files->Load();
    m_remember = m_saved.remember;
    m_autoLogin = m_saved.autoLogin;
    // The account is filled in either way; the password only when it was to be remembered.
    if (m_overlay) m_overlay->SetTexts(m_saved.account, m_remember != 0 ? m_saved.password : std::wstring());

    m_windowState = 1;
    for (int hidden : {1050, 1051}) {
        if (kvwin::Wnd* edit = GetDlgItem(hidden)) {
            // Disabled as well as hidden, so that keyboard focus cannot land on them instead of
            // the overlay's edits.
            edit->EnableWindow(FALSE);
            edit->ShowWindow(SW_HIDE);
        }
    }
    if (auto* login = dynamic_cast<CLobbySkinButton*>(GetDlgItem(101))) login->SetToolTipText(L"登录");
    const bool paused = ServicePaused();
    if (paused) LockForPause();
    // Taken while the window stands at its centred place, before it may be hidden below; the pause
    // answer puts the window back there.
    GetWindowRect(&m_savedPlacement);

    bool answered;
    {
        LockedLobby lobby = LockLobby();
        answered = lobby->session.pauseAnswered != 0;
    }
    // With the answer already here the window is shown, and then either locked for the pause or
    // given the automatic login timer. Without it both decisions are left to kPauseAnswered in
    // OnLoginResult.
    if (answered) {
        ShowLoginWindow();
        if (paused) {
            LockForPause();
            RedrawRect(nullptr);
        } else if (m_autoLogin != 0) {
            SetTimer(TIMER_AUTO_LOGIN, kAutoLoginDelayMs);
        }
    } else {
        // Until the pause answer comes; the tray's "显示面板" shows the window meanwhile.
        HideLoginWindow();
        m_placementHidden = true;
    }
    if (m_overlay) m_overlay->FocusAccount();
    // By the dialog convention FALSE says that the focus has been set already; TRUE would move it
    // away from the account edit.
    return FALSE;
}

void CLoginDlg::OnDestroy() {
    KillTimer(TIMER_LOGIN_TIMEOUT);
    KillTimer(TIMER_AUTO_LOGIN);
    m_trayIcon.RemoveIcon();
    if (m_waiting) m_waiting->DestroyWindow();
    if (m_overlay) m_overlay->DestroyWindow();
    // Withdraws the registration only if it is still this window's, so that a login window
    // registered later keeps its own.
    if (m_app != nullptr && m_app->LoginDialog() == this) m_app->SetLoginDialog(nullptr);
    CLobbyPage::OnDestroy();
}

void CLoginDlg::ShowLoginWindow() {
    m_windowState = 1;
    ShowWindow(SW_SHOW);
    // Shown without activation, so the overlay does not take the active state from this window.
    if (m_overlay) m_overlay->ShowWindow(SW_SHOWNOACTIVATE);
    // The arguments don't matter for the overlay, which is placed from the window's real
    // rectangle; the call brings it back into line after a time hidden.
    OnMove(0, 0);
}

void CLoginDlg::HideLoginWindow() {
    ShowWindow(SW_HIDE);
    if (m_overlay) m_overlay->ShowWindow(SW_HIDE);
}

// Button 102 stays enabled, so the user can still leave during a pause.
void CLoginDlg::LockForPause() {
    if (m_overlay) m_overlay->EnableEdits(FALSE);
    if (kvwin::Wnd* login = GetDlgItem(101)) login->EnableWindow(FALSE);
}

void CLoginDlg::ShowMessage(const std::wstring& text) { detail::ShowPromptBox(this, text, L"CommMessagebox"); }

void CLoginDlg::OnMove(int x, int y) {
    CLobbyPage::OnMove(x, y);
    // A move can arrive while the window is still being created, before the overlay or its handle
    // exists.
    if (!m_overlay || m_overlay->GetSafeHwnd() == nullptr) return;
    RECT window{};
    GetWindowRect(&window);
    // The overlay is positioned in screen coordinates: with the window at (100, 80) it goes to
    // (100 + kOverlayLeft, 80 + kOverlayTop).
    m_overlay->SetWindowPos(nullptr, window.left + kOverlayLeft, window.top + kOverlayTop, kOverlayWidth, kOverlayHeight,
                            SWP_NOZORDER | SWP_NOACTIVATE);
}

void CLoginDlg::OnButtonClick(int id) {
    if (id == 101) {
        PressLogin();
    } else if (id == 102) {
        // Ends the modal loop, so DoModal returns in InitInstance and the program goes on to its
        // end. The tray's exit command takes the same way.
        EndDialog(IDCANCEL);
    }
}

// Shared by the button, the Enter key, the automatic login and the kPressLogin message. It keeps
// the texts in m_account and m_password, because SaveLoginRecord needs them when the result
// arrives. A missing account or password ends it before anything is hidden or sent.
void CLoginDlg::PressLogin() {
    if (!m_overlay) return;
    m_account = m_overlay->AccountText();
    m_password = m_overlay->PasswordText();
    if (m_account == kAccountPlaceholder || m_account.empty()) {
        ShowMessage(L"请输入您的邮箱账号");
        return;
    }
    if (m_password.empty()) {
        ShowMessage(L"请输入您的密码");
        return;
    }
    HideLoginWindow();
    // The timer and the waiting window are set up before LogIn is called, so that a result finds
    // both in place to be undone.
    SetTimer(TIMER_LOGIN_TIMEOUT, kLoginTimeoutMs);
    if (m_waiting) {
        RECT window{};
        GetWindowRect(&window);
        m_waiting->SetWindowPos(nullptr, window.left, window.top, kWaitingWidth, kLoginHeight,
                                SWP_NOZORDER | SWP_NOACTIVATE);
        // State 2 means that the waiting window stands in for this one: the tray command then
        // raises that window, and a pause answer doesn't bring the login window up beside it.
        m_windowState = 2;
        m_waiting->ShowWaiting();
    }
    UserID_PasswordImpl account(m_account, m_password);
    if (m_app != nullptr && m_app->Services().room != nullptr) m_app->Services().room->LogIn(&account, 1, 1);
}

void CLoginDlg::SaveLoginRecord() {
    LoginRecord record;
    record.account = m_account;
    // An empty password is written when it is not to be remembered, which also replaces one saved
    // earlier.
    record.password = m_remember != 0 ? m_password : std::wstring();
    record.remember = m_remember;
    record.autoLogin = m_autoLogin;
    m_files->Save(record);
    m_saved = std::move(record);
}

// wParam selects the event; lParam is read only for kLoginFailed, where it carries the service's
// code.
LRESULT CLoginDlg::OnLoginResult(WPARAM wParam, LPARAM lParam) {
    // Stopped before any box opens, so that the timeout cannot be reported for a login that has
    // been answered.
    KillTimer(TIMER_LOGIN_TIMEOUT);
    switch (wParam) {
    case kLoginSucceeded: {
        // Saved only on success, so a mistyped account or password never replaces the stored
        // login.
        SaveLoginRecord();
        {
            // Recorded before ShowMainWindow, so that the main window finds the signed-in account
            // as it opens. The lock is released first, because windows are shown and created next.
            LockedLobby lobby = LockLobby();
            lobby->session.signedIn = 1;
            lobby->session.signedInAccount = m_account;
        }
        HideLoginWindow();
        m_trayIcon.RemoveIcon();
        if (m_waiting) m_waiting->HideWaiting();
        m_windowState = 1;
        if (m_app != nullptr) m_app->ShowMainWindow();
        break;
    }
    case kLoginFailed: {
        const int code = static_cast<int>(lParam);
        if (code == -2205) {
            ShowMessage(L"用户名错误");
        } else if (code == -2204) {
            ShowMessage(L"密码错误");
        } else if (code == -132) {
            ShowMessage(L"账号未激活");
        } else {
            // Codes without a text of their own are shown as numbers: -5 gives "网络异常,代码-5".
            ShowMessage(L"网络异常,代码" + std::to_wstring(code));
        }
        if (m_waiting) m_waiting->HideWaiting();
        ShowLoginWindow();
        break;
    }
    case kPauseAnswered:
        // Set only when OnInitDialog hid the window to wait for this answer, so the saved place is
        // restored once and a later answer doesn't move a window the user has dragged.
        if (m_placementHidden) {
            SetWindowPos(nullptr, m_savedPlacement.left, m_savedPlacement.top, kLoginWidth, kLoginHeight,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            m_placementHidden = false;
        }
        if (m_windowState == 1) ShowLoginWindow();
        if (ServicePaused()) {
            LockForPause();
            RedrawRect(nullptr);
        } else if (m_autoLogin != 0) {
            // A timer set again under the same id replaces the running one, so there is never a
            // second automatic login pending.
            SetTimer(TIMER_AUTO_LOGIN, kAutoLoginDelayMs);
        }
        break;
    case kPressLogin: PressLogin(); break;
    default: break;
    }
    return 0;
}

LRESULT CLoginDlg::OnLoginCancelled(WPARAM, LPARAM) {
    KillTimer(TIMER_LOGIN_TIMEOUT);
    if (m_waiting) m_waiting->HideWaiting();
    ShowLoginWindow();
    return 0;
}

void CLoginDlg::OnTimer(UINT_PTR id) {
    if (id == TIMER_LOGIN_TIMEOUT) {
        // Window timers repeat until killed; stopping it before the box keeps it from firing again
        // while the box is open.
        KillTimer(TIMER_LOGIN_TIMEOUT);
        ShowMessage(L"登陆超时，请您重新登录！");
        if (m_waiting) m_waiting->HideWaiting();
        ShowLoginWindow();
        return;
    }
    if (id == TIMER_AUTO_LOGIN) {
        // Once per start of the program: a return to this window never logs in by itself.
        KillTimer(TIMER_AUTO_LOGIN);
        // Brings any non-zero value from the saved file to 1, the form SaveLoginRecord then writes
        // back: a stored 5 becomes 1.
        m_autoLogin = m_autoLogin != 0 ? 1 : 0;
        if (!m_autoLoginDone) {
            m_autoLoginDone = true;
            PressLogin();
        }
        return;
    }
    CLobbyPage::OnTimer(id);
}

void CLoginDlg::ShowAgain() {
    m_windowState = 1;
    if (m_waiting) m_waiting->HideWaiting();
    ShowLoginWindow();
    // A successful login removed the icon. The test keeps it from being added twice when the
    // window returns without one.
    if (!m_trayIcon.IsAdded()) m_trayIcon.AddAgain();
    if (m_overlay) m_overlay->FocusAccount();
}

BOOL CLoginDlg::OnCopyData(HWND from, COPYDATASTRUCT* data) {
    if (data == nullptr || data->dwData != karvo::copydata::COPYDATA_CLOSE_ALL) return CLobbyPage::OnCopyData(from, data);
    // WM_CLOSE is sent, not posted, so the player has handled it before the lobby hides its window
    // and quits. Other data goes on to the base class.
    if (const HWND player = ::FindWindow(nullptr, karvo::copydata::kPlayerWindowTitle)) {
        ::SendMessage(player, WM_CLOSE, 0, 0);
    }
    HideLoginWindow();
    ::PostQuitMessage(0);
    return TRUE;
}

LRESULT CLoginDlg::OnTrayNotify(WPARAM wParam, LPARAM lParam) { return m_trayIcon.OnTrayNotification(wParam, lParam); }

LRESULT CLoginDlg::OnCommandMessage(WPARAM wParam, LPARAM lParam) {
    // The low word carries the command id; the high word of WM_COMMAND holds the notification
    // source and must not take part in the comparison.
    switch (LOWORD(wParam)) {
    case kLoginCommandShowPanel:
        if (m_windowState == 2 && m_waiting) {
            m_waiting->SetForegroundWindow();
            m_waiting->ShowWindow(SW_SHOW);
        } else {
            SetForegroundWindow();
            ShowLoginWindow();
        }
        return 0;
    case kLoginCommandExit: OnButtonClick(102); return 0;
    default: return CLobbyPage::WindowProc(WM_COMMAND, wParam, lParam);
    }
}

// One rectangle from the first switch's top left to the second's bottom right, because a click on
// either can change both.
void CLoginDlg::RepaintSwitches() {
    const RECT area{kRememberRect.left, kRememberRect.top, kAutoLoginRect.right, kAutoLoginRect.bottom};
    RedrawRect(&area);
}

// Clicks keep one rule: automatic login implies remembering. From both off, a click on automatic
// login turns both on; a click on remember then turns both off. A press that hits neither a switch
// nor a link drags the window.
void CLoginDlg::OnLButtonDown(UINT flags, POINT point) {
    if (PointInRect(kRememberRect, point)) {
        m_remember = m_remember != 0 ? 0 : 1;
        if (m_remember == 0) m_autoLogin = 0;
        RepaintSwitches();
    } else if (PointInRect(kAutoLoginRect, point)) {
        m_autoLogin = m_autoLogin != 0 ? 0 : 1;
        if (m_autoLogin != 0) m_remember = 1;
        RepaintSwitches();
    } else {
        bool onLink = false;
        for (const LoginLink& link : kLinks) {
            const UIStringDef* string = FindString(link.resId);
            // A text absent from the UI definition gives null, and its link then simply cannot be
            // hit.
            if (string != nullptr && PointInRect(string->rect, point)) {
                detail::OpenWebPage(link.entry, false);
                onLink = true;
                break;
            }
        }
        if (!onLink) detail::DragWindow(*this, point);
    }
    CLobbyPage::OnLButtonDown(flags, point);
}

void CLoginDlg::OnMouseMove(UINT flags, POINT point) {
    int under = 0;
    for (const LoginLink& link : kLinks) {
        const UIStringDef* string = FindString(link.resId);
        if (string != nullptr && PointInRect(string->rect, point)) under = link.resId;
    }
    // Mouse moves come in great numbers, so nothing is redrawn unless the link under the pointer
    // changed. Going from link 1005 to 1007 redraws just those two texts; 0 stands for no link.
    if (under != m_underlinedLink) {
        for (const LoginLink& link : kLinks) {
            UIStringDef* string = FindString(link.resId);
            if (string == nullptr) continue;
            const int underline = link.resId == under ? 1 : 0;
            if (string->underline != underline) {
                string->underline = underline;
                RedrawRect(&string->rect);
            }
        }
        m_underlinedLink = under;
    }
    CLobbyPage::OnMouseMove(flags, point);
}

void CLoginDlg::DrawContent(kvgdi::Graphics* graphics) {
    if (graphics == nullptr) return;
    // Both switches share one pair of pictures, on and off.
    kvgdi::Bitmap* remember = m_remember != 0 ? m_rememberOn : m_rememberOff;
    kvgdi::Bitmap* autoLogin = m_autoLogin != 0 ? m_rememberOn : m_rememberOff;
    if (remember != nullptr) graphics->DrawImage(remember, AsRect(kRememberRect));
    if (autoLogin != nullptr) graphics->DrawImage(autoLogin, AsRect(kAutoLoginRect));
    if (m_lock != nullptr) graphics->DrawImage(m_lock, AsRect(kLockRect));
    std::wstring end;
    {
        LockedLobby lobby = LockLobby();
        if (lobby->session.servicePaused == 0) return;
        // The end time is copied under the lock and drawn after its release, so handlers don't
        // wait for the painting. Without a pause the method has already returned and no notice is
        // drawn.
        end = lobby->session.pauseEnd;
    }
    const kvgdi::SolidBrush brush{kvgdi::Color(kNoticeColor)};
    const std::wstring greeting = L"尊敬的用户:";
    const std::wstring notice = L"       系统维护中，造成不便，敬请谅解。预计" + end + L"恢复服务。";
    graphics->DrawString(greeting.c_str(), -1, m_noticeFont.get(), kvgdi::RectF(50, 390, 280, 30), &m_noticeFormat, &brush);
    graphics->DrawString(notice.c_str(), -1, m_noticeFont.get(), kvgdi::RectF(50, 410, 280, 60), &m_noticeFormat, &brush);
}

BOOL CLoginDlg::PreTranslateMessage(MSG* message) {
    if (message->message == WM_KEYDOWN) {
        const HWND focus = ::GetFocus();
        if (message->wParam == VK_RETURN) {
            if (focus == nullptr) return CLobbyPage::PreTranslateMessage(message);
            // Enter presses the login button only when that button has the focus; any other
            // focused control just has the key swallowed.
            if (::GetDlgCtrlID(focus) == 101) PressLogin();
            return TRUE;
        }
        // Swallowed, because the default dialog handling of Escape would cancel the window.
        if (message->wParam == VK_ESCAPE) return TRUE;
        // The overlay is a window of its own, outside this dialog's tab order, so Tab from button
        // 102 has to be led to its account edit by hand.
        if (message->wParam == VK_TAB && focus != nullptr && ::GetDlgCtrlID(focus) == 102 && m_overlay) {
            m_overlay->FocusAccount();
            return TRUE;
        }
    }
    return CLobbyPage::PreTranslateMessage(message);
}

}  // namespace lobby
