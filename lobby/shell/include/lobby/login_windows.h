// The login window's two helpers: the overlay with the account and password edits (a
// colour-keyed popup over the layered login window, which cannot host native edits
// itself), and the waiting window shown while the room service signs the member in.
#pragma once

#include <string>

#include "kvwin/dialog.h"
#include "kvwin/edit.h"
#include "lobbykit/lobby_page.h"

namespace lobby {

inline constexpr UINT IDD_LOGIN_OVERLAY = 159;
inline constexpr UINT IDD_LOGIN_WAITING = 148;
inline constexpr int kAccountEditId = 1052;
inline constexpr int kPasswordEditId = 1053;
inline constexpr int kLoginEditCharacters = 50;
// The overlay's place on the login window and its size.
inline constexpr int kOverlayLeft = 75;
inline constexpr int kOverlayTop = 195;
inline constexpr int kOverlayWidth = 200;
inline constexpr int kOverlayHeight = 63;
// The pixels of the overlay's background that show the login window beneath.
inline constexpr COLORREF kOverlayColorKey = 0xFF00FF;

class COnWindow : public kvwin::Dialog {
public:
    explicit COnWindow(kvwin::Wnd* loginWindow);

    // The account edit's text; the placeholder while nothing was typed.
    std::wstring AccountText() const;
    std::wstring PasswordText() const;
    // The account first: setting it empties the password.
    void SetTexts(const std::wstring& account, const std::wstring& password);
    void SetEditFont(HFONT font);
    void EnableEdits(BOOL enable);
    void FocusAccount();

    BOOL PreTranslateMessage(MSG* message) override;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(HDC dc) override;

private:
    void OnAccountSetFocus();
    void OnAccountKillFocus();
    void OnAccountChange();

    kvwin::Wnd* m_loginWindow;
    kvwin::Edit m_accountEdit;
    kvwin::Edit m_passwordEdit;
    bool m_settingTexts = false;
};

class CLoginWaitingDlg : public CLobbyPage {
public:
    CLoginWaitingDlg();

    void ShowWaiting();
    void HideWaiting();
    void OnButtonClick(int id) override;
    BOOL PreTranslateMessage(MSG* message) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    HWND FlashWindow() const { return m_flash; }

protected:
    BOOL OnInitDialog() override;
    void OnMove(int x, int y) override;

private:
    void DestroyFlash();

    std::wstring m_moviePath;
    HWND m_flash = nullptr;
};

}  // namespace lobby
