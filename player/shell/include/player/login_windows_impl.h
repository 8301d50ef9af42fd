// The player's own login dialog (the account login over HTTP, usable with a remote
// control's number pad as well as a keyboard) and the splash that runs on its own thread
// while the player starts, watching the lobby's window. The program installs them as the
// shell's login windows (neighbours.h).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "player/account_login.h"
#include "player/neighbours/login_windows.h"
#include "uikit/alpha_edit.h"
#include "uikit/list_base.h"

inline constexpr UINT kLoginDialogTemplate = 130;
inline constexpr UINT kSplashDialogTemplate = 190;
inline constexpr const wchar_t* kLoginDialogWindowName = L"CLoginDlg";

// Controls of the login dialog.
inline constexpr int kLoginUserEdit = 1050;
inline constexpr int kLoginPasswordEdit = 1051;
inline constexpr int kLoginBrowserPlace = 1025;
inline constexpr int kLoginClearUser = 104;
inline constexpr int kLoginClearPassword = 105;
inline constexpr int kLoginButton = 106;
inline constexpr int kLoginCancel = 107;
inline constexpr int kLoginClose = 166;
inline constexpr int kLoginUserLimit = 16;
inline constexpr int kLoginPasswordLimit = 12;

class CLoginDlg : public CListBase {
public:
    explicit CLoginDlg(kvwin::Wnd* parent);
    ~CLoginDlg() override;

    // What a control does when pressed (a click, or Enter on it); the id for a control
    // the dialog does not handle, else 0.
    int PressControl(int id);
    // The account page the login asks; by default the one of the settings file.
    void SetAccountPage(std::wstring page) { m_accountPage = std::move(page); }

    BOOL PreTranslateMessage(MSG* message) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CNumMapEdit& UserEdit() { return m_user; }
    CAlphaEdit& PasswordEdit() { return m_password; }
    HWND LoginAnimation() const { return m_flash; }

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnButtonClick(int id) override { PressControl(id); }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void DoDataExchange(kvwin::DataExchange* exchange) override;

private:
    void StartLogin();
    LRESULT OnLoginResult(WPARAM wParam);
    BOOL FocusControl(int id);
    std::wstring AccountPage() const;

    CNumMapEdit m_user;
    CAlphaEdit m_password;
    HFONT m_editFont = nullptr;
    HWND m_flash = nullptr;
    std::optional<std::wstring> m_accountPage;
    std::unique_ptr<player::AccountLoginJob> m_job;
};

// The splash: message-only on its thread. It shows the start's movie, ends on
// UM_SPLASH_CLOSE and ends the player when the lobby's window it saw is gone.
class CSpalshDlg : public kvwin::Dialog {
public:
    // How long the exit may take to put back the mixer and save the settings before the
    // splash ends the process.
    static constexpr int kExitGraceMs = 100;

    CSpalshDlg(kvwin::Wnd* parent, int step, player::SplashHandle& handle);
    ~CSpalshDlg() override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    HWND MovieWindow() const { return m_flash; }

protected:
    BOOL OnInitDialog() override;
    void OnTimer(UINT_PTR id) override;

private:
    void ShowMovie(int step);
    void EndForLostLobby();

    int m_step;
    player::SplashHandle& m_handle;
    bool m_movieAsked = false;
    bool m_lobbySeen = false;   // the watch ends the player only when a lobby it saw went
    HWND m_flash = nullptr;
};

namespace player {

std::unique_ptr<LoginWindows> NewPlayerLoginWindows();

}  // namespace player
