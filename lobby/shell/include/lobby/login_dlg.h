// The login window: runs modally for the whole life of the program. It takes the account
// and password through its overlay of two native edits, remembers them (user.dat,
// user.key), shows the waiting window while the room service signs the member in, reacts
// to the login result, holds the signed-out tray icon, blocks the login while a service
// pause is announced, and starts the updater once per start of the program.
#pragma once

#include <memory>
#include <string>

#include "kvgdi/font.h"
#include "kvgdi/string_format.h"
#include "kvwin/message_map.h"
#include "lobby/login_record.h"
#include "lobbykit/lobby_page.h"
#include "lobbykit/tray_icon.h"

namespace lobby {

class CKarvoMobileApp;
class COnWindow;
class CLoginWaitingDlg;

inline constexpr UINT IDD_LOGIN_DIALOG = 129;
inline constexpr const wchar_t* kLoginWindowName = L"CLoginDlg";
inline constexpr const wchar_t* kAccountPlaceholder = L"<请输入邮箱账号>";
inline constexpr int kLoginWidth = 382;
inline constexpr int kLoginHeight = 599;

class CLoginDlg : public CLobbyPage {
public:
    // The saved login is read from the folder (the program folder by default).
    explicit CLoginDlg(kvwin::Wnd* parent = nullptr, std::unique_ptr<CLoginFileManager> files = nullptr);
    ~CLoginDlg() override;

    void OnButtonClick(int id) override;
    void DrawContent(kvgdi::Graphics* graphics) override;
    void LoadImages() override;
    BOOL PreTranslateMessage(MSG* message) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // After a log off or a login elsewhere: the login window and the overlay again, and
    // the tray icon when it had gone.
    void ShowAgain();
    // What the two switches say.
    int RememberFlag() const { return m_remember; }
    int AutoLoginFlag() const { return m_autoLogin; }
    // 1 while the login window shows, 2 while the waiting window does.
    int WindowState() const { return m_windowState; }
    COnWindow* Overlay() const { return m_overlay.get(); }
    CLoginWaitingDlg* Waiting() const { return m_waiting.get(); }

    // The hit rectangles of the two switches and the lock picture (client coordinates).
    static constexpr RECT kRememberRect{75, 313, 91, 328};
    static constexpr RECT kAutoLoginRect{75, 338, 91, 353};
    static constexpr RECT kLockRect{75, 363, 88, 378};

protected:
    int OnCreate(CREATESTRUCTW* create) override;
    BOOL OnInitDialog() override;
    void OnTimer(UINT_PTR id) override;
    void OnMove(int x, int y) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnMouseMove(UINT flags, POINT point) override;
    BOOL OnCopyData(HWND from, COPYDATASTRUCT* data) override;
    void OnDestroy() override;

private:
    LRESULT OnLoginResult(WPARAM, LPARAM);
    LRESULT OnLoginCancelled(WPARAM, LPARAM);
    LRESULT OnTrayNotify(WPARAM, LPARAM);
    LRESULT OnCommandMessage(WPARAM, LPARAM);
    static const kvwin::MessageEntry<CLoginDlg> kMessages[];

    void PressLogin();
    void SaveLoginRecord();
    void ShowLoginWindow();
    void HideLoginWindow();
    void LockForPause();
    void ShowMessage(const std::wstring& text);
    void RepaintSwitches();

    CKarvoMobileApp* m_app;
    std::unique_ptr<CLoginFileManager> m_files;
    LoginRecord m_saved;
    std::wstring m_account;
    std::wstring m_password;
    int m_remember = 0;
    int m_autoLogin = 0;
    int m_windowState = 1;
    RECT m_savedPlacement{};
    bool m_placementHidden = false;
    CTrayIcon m_trayIcon;
    std::unique_ptr<COnWindow> m_overlay;
    std::unique_ptr<CLoginWaitingDlg> m_waiting;
    kvgdi::Bitmap* m_rememberOff = nullptr;   // the picture store's
    kvgdi::Bitmap* m_rememberOn = nullptr;
    kvgdi::Bitmap* m_lock = nullptr;
    std::unique_ptr<kvgdi::Font> m_noticeFont;
    HFONT m_editFont = nullptr;   // the overlay's edits', deleted after them
    kvgdi::StringFormat m_noticeFormat;
    int m_underlinedLink = 0;
    bool m_autoLoginDone = false;
};

}  // namespace lobby
