// The menus behind HMENU handles, for the menu functions and for showing a menu.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kvwin/menu.h"

namespace kvwin::detail {

// A menu as it stands when it is shown: its items, with submenus copied in.
struct MenuItemView {
    UINT flags = 0;
    UINT id = 0;
    std::wstring text;
    std::vector<MenuItemView> children;   // the submenu of an MF_POPUP item
    bool isDefault = false;
};

std::optional<std::vector<MenuItemView>> ViewOfMenu(HMENU menu);

}  // namespace kvwin::detail
