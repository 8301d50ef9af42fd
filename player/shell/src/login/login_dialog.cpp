// The player's own login dialog: two edits, their clear buttons, login and cancel, moved
// through with the arrow keys of a remote control as well as a keyboard.
#include "kvgdi/font.h"
#include "kvgdi/gdi.h"
#include "kvwin/dialog.h"
#include "kvwin/keys.h"
#include "kvwin/msgbox.h"
#include "kvwin/queue.h"
#include "kvwin/window_api.h"
#include "player/karvona_player_app.h"
#include "player/login_windows_impl.h"
#include "player/main_dialog_messages.h"
#include "uikit/flash_window.h"
#include "uikit/image_res_manager.h"
#include "uikit/kit_context.h"
#include "uikit/kit_utilities.h"
#include "uikit/multi_tap.h"
#include "uikit/skin_names.h"

namespace {

// Collects a user name and a password and hands them to a login job, whose outcome comes back to
// the dialog as UM_LOGIN_RESULT. PreTranslateMessage looks at key presses before the controls do
// and turns them into focus moves, a cancel, or a PressControl call, which can cancel, clear an
// edit or start the login. StartLogin puts up the movie window, creates the job and disables the
// dialog. OnLoginResult takes the movie down, reads the job and enables the dialog again, so
// m_flash, m_job and the enabled state must be kept in step between these two.
constexpr float kEditFontPixels = 16.875f;
constexpr int kEscapeCommand = 27;
constexpr const wchar_t* kErrorCaption = L"Error!";
constexpr const wchar_t* kEmptyFieldsText = L"请输入用户名和密码";
constexpr const wchar_t* kLoginMovie = L"\\Effect\\loginsplash.swf";
constexpr RECT kLoginMovieRect{0, 0, 1280, 768};

// The controls are placed by the window's definition (OTHERCONTROL); 1025 held a browser.
void RegisterLoginTemplate() {
    // The static's initialiser runs on the first call alone, so making further dialogs does not
    // register the template again.
    static const bool registered = [] {
        kvwin::DialogTemplate dialog;
        dialog.style = WS_POPUP;
        dialog.controls = {
            {L"Edit", kLoginUserEdit, L"", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 0, 0, 10, 10},
            {L"Edit", kLoginPasswordEdit, L"", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD, 0, 0, 10, 10},
            {L"Static", kLoginBrowserPlace, L"", WS_VISIBLE, 0, 0, 10, 10},
        };
        kvwin::RegisterDialogTemplate(kLoginDialogTemplate, dialog);
        return true;
    }();
    (void)registered;
}

// Where a key moves the focus: from the control with the id to the control `to`.
struct FocusMove {
    WPARAM key;
    int from;
    int to;
};
// Searched by key and current control together, and no such pair occurs twice. Down from the user
// edit goes to the password edit, and Down again to the login button. Left has no entry for the
// edits, so there it still moves the caret; Right from an edit is decided in PreTranslateMessage
// and never gets to this table.
constexpr FocusMove kFocusMoves[] = {
    {VK_TAB, kLoginUserEdit, kLoginPasswordEdit},   {VK_TAB, kLoginPasswordEdit, kLoginButton},
    {VK_LEFT, kLoginCancel, kLoginButton},          {VK_LEFT, kLoginClearUser, kLoginUserEdit},
    {VK_LEFT, kLoginClearPassword, kLoginPasswordEdit},
    {VK_UP, kLoginClearPassword, kLoginClearUser},  {VK_UP, kLoginButton, kLoginPasswordEdit},
    {VK_UP, kLoginCancel, kLoginPasswordEdit},      {VK_UP, kLoginPasswordEdit, kLoginUserEdit},
    {VK_RIGHT, kLoginButton, kLoginCancel},
    {VK_DOWN, kLoginUserEdit, kLoginPasswordEdit},  {VK_DOWN, kLoginPasswordEdit, kLoginButton},
    {VK_DOWN, kLoginClearUser, kLoginClearPassword},
};

}  // namespace

// The comma operator registers the template before its id goes to the base constructor, so the id
// is known by the time a window is made from it.
CLoginDlg::CLoginDlg(kvwin::Wnd* parent)
    : CListBase((RegisterLoginTemplate(), kLoginDialogTemplate), kLoginDialogWindowName, parent) {
    m_layered = 1;
}

CLoginDlg::~CLoginDlg() {
    // The login's thread is cancelled and waited for before the window it posts to goes.
    m_job.reset();
    DestroyWindow();
    // The edits were given this font by handle and may draw with it as long as they exist, so it
    // is deleted after DestroyWindow.
    if (m_editFont != nullptr) ::DeleteObject(m_editFont);
}

void CLoginDlg::DoDataExchange(kvwin::DataExchange* exchange) {
    CListBase::DoDataExchange(exchange);
    kvwin::DDX_Control(exchange, kLoginUserEdit, m_user);
    kvwin::DDX_Control(exchange, kLoginPasswordEdit, m_password);
}

BOOL CLoginDlg::OnInitDialog() {
    CListBase::OnInitDialog();
    CenterWindow(kvwin::Wnd::FromHandle(kvwin::GetMainWindow()));
    ModifyStyleEx(0, WS_EX_LAYERED);
    // Posted, so the redraw is handled after this method has returned, with the backgrounds and
    // the font already set.
    PostMessage(uikit::GetKitProfile().messages.redrawAll);

    kvgdi::Bitmap* background = CImageResManager::GetInstance()->GetImage(uikit::kPictureEditBackground);
    m_user.SetBackground(background);
    m_password.SetBackground(background);
    const CKarvonaPlayerApp* app = GetPlayerApp();
    const std::wstring family = app != nullptr ? app->GetFontName() : uikit::GetApplicationFontName();
    // This font serves only to fill a LOGFONTW, from which the handle for the edits is made. If
    // either step yields nothing, SetFont is skipped and the edits keep the font they have.
    const kvgdi::Font font(family.c_str(), kEditFontPixels, kvgdi::FontStyleRegular, kvgdi::UnitPixel);
    LOGFONTW description{};
    if (font.GetLogFontW(nullptr, &description) == kvgdi::Ok) m_editFont = ::CreateFontIndirect(&description);
    if (m_editFont != nullptr) {
        m_user.SetFont(m_editFont);
        m_password.SetFont(m_editFont);
    }
    m_user.SetKeyMap(PhoneKeyMap());
    if (kvwin::Wnd* browser = GetDlgItem(kLoginBrowserPlace)) browser->ShowWindow(SW_HIDE);
    m_user.SetLimitText(kLoginUserLimit);
    m_password.SetLimitText(kLoginPasswordLimit);
    SetForegroundWindow();
    return TRUE;
}

// The edits' notifications (a change, the focus) carry their ids too; they press nothing.
BOOL CLoginDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    // A control's message has its handle in lParam and the notification in the high word.
    // EN_CHANGE from an edit therefore goes past CListBase straight to the plain dialog, while an
    // accelerator, with 1 in the high word but a null lParam, still goes to CListBase.
    if (HIWORD(wParam) != BN_CLICKED && lParam != 0) return kvwin::Dialog::OnCommand(wParam, lParam);
    return CListBase::OnCommand(wParam, lParam);
}

// Cancel ends the dialog, whether it runs modally or was made by the main dialog.
void CLoginDlg::OnCancel() { EndDialog(IDCANCEL); }

// Returns 0 for an id it has acted on and the id itself for one it does not know. Enter in either
// edit arrives here with the edit's id, which is why the edits start the login just as the button
// does.
int CLoginDlg::PressControl(int id) {
    switch (id) {
        case kEscapeCommand:
        case kLoginCancel:
        case kLoginClose: OnCancel(); return 0;
        case kLoginClearUser:
        case kLoginClearPassword: {
            kvwin::Edit& edit = id == kLoginClearUser ? static_cast<kvwin::Edit&>(m_user) : m_password;
            edit.SetWindowText(L"");
            edit.SetFocus();
            UpdateData(FALSE);
            return 0;
        }
        case kLoginButton:
        case kLoginUserEdit:
        case kLoginPasswordEdit: StartLogin(); return 0;
        default: return id;
    }
}

// With either field empty it returns before the movie, the job and the disabling, so the dialog
// stays ready for input.
void CLoginDlg::StartLogin() {
    const std::wstring user = m_user.GetWindowText();
    const std::wstring password = m_password.GetWindowText();
    if (user.empty() || password.empty()) {
        ::MessageBox(GetSafeHwnd(), kEmptyFieldsText, kErrorCaption, MB_OK | MB_SETFOREGROUND | MB_TASKMODAL);
        return;
    }
    CreateFlashWindow(kLoginMovieRect, GetSafeHwnd(), m_flash, ProgramPath(kLoginMovie));
    // The dialog stays disabled until the result came, so logins never overlap.
    m_job = std::make_unique<player::AccountLoginJob>(GetSafeHwnd(), AccountPage(), user, password);
    // The result is posted to this window, so OnLoginResult cannot run before this method has
    // returned. Its EnableWindow(TRUE) thus follows this line even if the job finishes at once.
    EnableWindow(FALSE);
}

LRESULT CLoginDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == player::UM_LOGIN_RESULT) return OnLoginResult(wParam);
    return CListBase::WindowProc(message, wParam, lParam);
}

// The message is only a wake-up: its parameter is ignored and the outcome is taken from m_job.
// Without a job the result stays empty, and the dialog is enabled again with no message box.
LRESULT CLoginDlg::OnLoginResult(WPARAM) {
    if (kvwin::Wnd* flash = m_flash != nullptr ? kvwin::Wnd::FromHandle(m_flash) : nullptr) flash->DestroyWindow();
    m_flash = nullptr;
    std::optional<player::AccountLoginResult> result;
    if (m_job) result = m_job->TakeResult();
    CKarvonaPlayerApp* app = GetPlayerApp();
    // Runs for a refused login too. It has to precede the success branch, which reads the ticket
    // from m_httpAccount and replaces the stored name and password with the edits' text.
    if (result && app != nullptr) ApplyAccountLogin(*result, app->m_httpAccount, app->m_strLoginUser, app->m_strLoginPassword);
    if (result && result->result == 1) {
        if (app != nullptr) {
            app->m_strLoginUser = m_user.GetWindowText();
            app->m_strLoginPassword = m_password.GetWindowText();
            app->m_strLoginTicket = app->m_httpAccount.ticket;
            app->m_bLoggedIn = 1;
            player::CheckAccountTicket(AccountPage(), app->m_httpAccount);
        }
        // Posted, not sent: the parent acts on it after this handler has returned, so the dialog
        // still exists for the two calls below.
        if (kvwin::Wnd* parent = GetParent()) parent->PostMessage(UM_CLOSE_PAGE);
        EndDialog(IDOK);
        // OnResetLogin can show a kept login window again, and one left disabled would take no
        // input.
        EnableWindow(TRUE);
        return 0;
    }
    if (result)
        ::MessageBox(GetSafeHwnd(), result->message.c_str(), kErrorCaption, MB_OK | MB_SETFOREGROUND | MB_TASKMODAL);
    // Enabled first: a control of a disabled dialog takes no focus.
    EnableWindow(TRUE);
    m_user.SetFocus();
    return 0;
}

// The login job and the ticket check both ask here, so an address set in m_accountPage applies to
// both.
std::wstring CLoginDlg::AccountPage() const { return m_accountPage ? *m_accountPage : player::AccountPageAddress(); }

// Returns TRUE even when no control has the id, so the caller treats the key as used up.
BOOL CLoginDlg::FocusControl(int id) {
    if (kvwin::Wnd* control = GetDlgItem(id)) control->SetFocus();
    return TRUE;
}

BOOL CLoginDlg::PreTranslateMessage(MSG* message) {
    if (message->message != WM_KEYDOWN) return kvwin::Dialog::PreTranslateMessage(message);
    const HWND focus = ::GetFocus();
    const bool ours = focus != nullptr && (focus == GetSafeHwnd() || ::IsChild(GetSafeHwnd(), focus));
    const int id = ours ? ::GetDlgCtrlID(focus) : 0;
    const bool inEdit = id == kLoginUserEdit || id == kLoginPasswordEdit;
    const WPARAM key = message->wParam;
    // Backspace cancels like Escape, except in an edit, where it has to delete a character.
    if (key == VK_ESCAPE || (key == VK_BACK && !inEdit)) {
        OnCancel();
    } else if (key == VK_RETURN) {
        // Enter is swallowed even when the focus is elsewhere or the control presses nothing, so
        // the base class never sees it.
        if (ours) PressControl(id);
        return TRUE;
    } else if (key == VK_RIGHT && inEdit) {
        // Right leaves an edit only from the end of its text.
        kvwin::Edit& edit = id == kLoginUserEdit ? static_cast<kvwin::Edit&>(m_user) : m_password;
        int start = 0;
        int end = 0;
        edit.GetSel(start, end);
        // With five characters and the caret at 3, 3 >= 5 fails and the edit moves its caret; at 5
        // the focus goes to the clear button. An empty edit is left at once, since 0 >= 0.
        if (end >= edit.GetWindowTextLength())
            return FocusControl(id == kLoginUserEdit ? kLoginClearUser : kLoginClearPassword);
    } else if (ours) {
        for (const FocusMove& move : kFocusMoves)
            if (move.key == key && move.from == id) return FocusControl(move.to);
    }
    return kvwin::Dialog::PreTranslateMessage(message);
}
