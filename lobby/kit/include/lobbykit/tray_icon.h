// The lobby's icon in the desktop's notification area, with its popup menu: a double click
// runs the menu's first item, a right click shows the menu at the pointer. The menu's
// resource id is the icon's id (150 for the login window, 140 for the main window).
#pragma once

#include "kvwin/tray.h"
#include "kvwin/types.h"

inline constexpr UINT IDR_LOGIN_TRAY_MENU = 150;
inline constexpr UINT IDR_MAIN_TRAY_MENU = 140;
inline constexpr const wchar_t* kTrayTip = L"Karvona 2012";

// Registers the lobby's two tray menus (login: show panel, exit; main window: open panel,
// forum, personal space, log off, settings, exit) with the window layer.
void RegisterLobbyTrayMenus();

class CTrayIcon {
public:
    CTrayIcon() = default;
    virtual ~CTrayIcon();
    CTrayIcon(const CTrayIcon&) = delete;
    CTrayIcon& operator=(const CTrayIcon&) = delete;

    // Adds the icon for the window; false (and no icon) when the window is not one or the
    // desktop has no notification area.
    bool Create(HWND window, HICON icon, UINT id);
    // Adds the icon again with the same data after RemoveIcon (the login window after a
    // log off); false when it is shown already or could not be added.
    bool AddAgain();
    void RemoveIcon();
    // For the window's UM_LOBBY_TRAY_NOTIFY: 1 when handled; 0 for another icon or when the
    // menu cannot be loaded.
    virtual LRESULT OnTrayNotification(WPARAM wParam, LPARAM lParam);

    bool IsAdded() const { return m_added && !m_removed; }

private:
    bool m_added = false;
    bool m_removed = false;
    NOTIFYICONDATAW m_data{};
};
