/*
 * Keeps one notification-area icon for a window and answers its mouse messages with a menu. Create
 * fills m_data and adds the icon, AddAgain adds it again from the same data, and RemoveIcon
 * deletes it, at the latest from the destructor. The icon's id is also used as its menu template
 * id, so RegisterLobbyTrayMenus has to run before a click can find a menu.
 */
#include "lobbykit/tray_icon.h"

#include <cwchar>

#include "kvwin/menu.h"
#include "kvwin/messages.h"
#include "kvwin/queue.h"
#include "kvwin/window_api.h"
#include "lobbykit/lobby_kit.h"
#include "uikit/kit_utilities.h"

namespace {

kvwin::MenuTemplateItem Command(const wchar_t* text, UINT id, UINT flags = MF_STRING) {
    kvwin::MenuTemplateItem item;
    item.text = text;
    item.id = id;
    item.flags = flags;
    return item;
}

// A menu resource: one popup holding the items.
std::vector<kvwin::MenuTemplateItem> PopupOf(std::vector<kvwin::MenuTemplateItem> items) {
    // The outer level is needed because the click handler takes the popup with GetSubMenu(menu,
    // 0).
    kvwin::MenuTemplateItem popup = Command(L"", 0, MF_POPUP);
    popup.children = std::move(items);
    return {std::move(popup)};
}

}  // namespace

void RegisterLobbyTrayMenus() {
    // The first entry of each popup is also its default and its double-click action, so reordering
    // the entries changes both.
    kvwin::RegisterMenuTemplate(IDR_LOGIN_TRAY_MENU, PopupOf({Command(L"显示面板", 32780), Command(L"退出", 32781)}));
    kvwin::RegisterMenuTemplate(IDR_MAIN_TRAY_MENU,
                                PopupOf({Command(L"打开主面板", 32774), Command(L"论坛", 32784), Command(L"个人空间", 32786),
                                         Command(L"", 0, MF_SEPARATOR), Command(L"注销", 32775), Command(L"设置", 32777),
                                         Command(L"退出", 32776)}));
}

CTrayIcon::~CTrayIcon() { RemoveIcon(); }

bool CTrayIcon::Create(HWND window, HICON icon, UINT id) {
    int major = 0;
    GetOsMajorVersion(major);
    if (major < 4 || !::IsWindow(window)) {
        m_added = false;
        return false;
    }
    m_data = NOTIFYICONDATAW{};
    m_data.cbSize = sizeof(NOTIFYICONDATAW);
    m_data.hWnd = window;
    m_data.uID = id;
    m_data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_data.uCallbackMessage = lobbykit::UM_LOBBY_TRAY_NOTIFY;
    m_data.hIcon = icon;
    // Copies at most one character less than the field holds; the terminator comes from the zeroed
    // structure.
    std::wcsncpy(m_data.szTip, kTrayTip, std::size(m_data.szTip) - 1);
    m_added = Shell_NotifyIcon(NIM_ADD, &m_data) != FALSE;
    m_removed = false;
    return m_added;
}

bool CTrayIcon::AddAgain() {
    // Needs the data that Create stored, and does not add an icon that is still present.
    if (m_data.hWnd == nullptr || IsAdded()) return false;
    m_added = Shell_NotifyIcon(NIM_ADD, &m_data) != FALSE;
    m_removed = !m_added;
    return m_added;
}

void CTrayIcon::RemoveIcon() {
    // Both flags are checked, so a second removal, or one after a failed add, does nothing.
    if (!m_added || m_removed) return;
    Shell_NotifyIcon(NIM_DELETE, &m_data);
    m_removed = true;
}

// Returns 0 for another icon's id or when the menu cannot be loaded, otherwise 1.
LRESULT CTrayIcon::OnTrayNotification(WPARAM wParam, LPARAM lParam) {
    if (wParam != m_data.uID) return 0;
    const HWND window = m_data.hWnd;
    if (lParam == WM_LBUTTONDBLCLK) {
        const HMENU menu = kvwin::LoadMenu(m_data.uID);
        if (menu == nullptr) return 0;
        const HMENU popup = GetSubMenu(menu, 0);
        // The id is read before DestroyMenu, which destroys the popup too. GetMenuItemID gives -1
        // for an entry that opens a submenu.
        const UINT command = popup != nullptr ? GetMenuItemID(popup, 0) : UINT(-1);
        DestroyMenu(menu);
        ::SetForegroundWindow(window);
        if (command != UINT(-1)) ::SendMessage(window, WM_COMMAND, WPARAM(command), 0);
        return 1;
    }
    if (lParam == WM_RBUTTONUP) {
        const HMENU menu = kvwin::LoadMenu(m_data.uID);
        if (menu == nullptr) return 0;
        const HMENU popup = GetSubMenu(menu, 0);
        if (popup != nullptr) {
            SetMenuDefaultItem(popup, 0, TRUE);
            POINT cursor{};
            ::GetCursorPos(&cursor);
            ::SetForegroundWindow(window);
            // The owner is brought to the foreground first and sent WM_NULL afterwards; without
            // both, the menu may not close when the user clicks elsewhere. The choice arrives at
            // the window as WM_COMMAND.
            TrackPopupMenu(popup, TPM_BOTTOMALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, window, nullptr);
            ::PostMessage(window, WM_NULL, 0, 0);
        }
        DestroyMenu(menu);
    }
    return 1;
}
