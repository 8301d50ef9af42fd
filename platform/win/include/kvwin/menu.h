// Pop-up menus: menus built in code or from a registered template (in place of a menu
// resource), shown at a point with TrackPopupMenu.
#pragma once

#include <string>
#include <vector>

#include "kvwin/types.h"

struct HMENU__;
using HMENU = HMENU__*;

// Item flags.
inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_UNCHECKED = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MF_POPUP = 0x0010;   // the id is the HMENU of a submenu
inline constexpr UINT MF_SEPARATOR = 0x0800;
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_BYPOSITION = 0x0400;

// TrackPopupMenu flags.
inline constexpr UINT TPM_LEFTALIGN = 0x0000;
inline constexpr UINT TPM_RIGHTBUTTON = 0x0002;
inline constexpr UINT TPM_CENTERALIGN = 0x0004;
inline constexpr UINT TPM_RIGHTALIGN = 0x0008;
inline constexpr UINT TPM_TOPALIGN = 0x0000;
inline constexpr UINT TPM_VCENTERALIGN = 0x0010;
inline constexpr UINT TPM_BOTTOMALIGN = 0x0020;
inline constexpr UINT TPM_NONOTIFY = 0x0080;
inline constexpr UINT TPM_RETURNCMD = 0x0100;

HMENU CreatePopupMenu();
HMENU CreateMenu();
// A submenu goes with its menu: destroying a menu destroys the submenus added to it.
BOOL DestroyMenu(HMENU menu);
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrSubmenu, const wchar_t* text);
int GetMenuItemCount(HMENU menu);
// The command id of the item at the position; (UINT)-1 for a submenu or no item.
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);
// The default item is shown in bold; byPosition FALSE names it by command id.
BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition);
// Checks or unchecks an item (MF_CHECKED or MF_UNCHECKED, 0); returns the previous state.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags);

// Shows the menu at (x, y) (screen coordinates) on the GUI thread and waits for the
// choice. With TPM_RETURNCMD returns the chosen command id (0: none); otherwise posts
// WM_COMMAND with the id to the window and returns TRUE when something was chosen.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND window, const RECT* ignored);

namespace kvwin {

// One item of a menu template; items with children are submenus.
struct MenuTemplateItem {
    std::wstring text;
    UINT id = 0;        // ignored for separators and submenus
    UINT flags = MF_STRING;
    std::vector<MenuTemplateItem> children;
};

// Makes a menu findable by its resource id: LoadMenu builds a fresh menu from it.
void RegisterMenuTemplate(UINT id, std::vector<MenuTemplateItem> items);
// Null when no template has the id.
HMENU LoadMenu(UINT id);

}  // namespace kvwin
