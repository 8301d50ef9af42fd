// Menus as data behind handles that are never reused, and menu templates by id.
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "desktop/menu_registry.h"

namespace {

// One entry of a menu. The submenu is held as a handle, not a pointer, so a submenu destroyed on
// its own leaves a stale handle here that Find answers with null.
struct MenuItem {
    UINT flags;
    UINT id;
    HMENU submenu;
    std::wstring text;
};

// Items are only ever appended, so defaultPosition, an index into items or -1 for none, keeps
// naming the same item.
struct MenuData {
    std::vector<MenuItem> items;
    int defaultPosition = -1;
};

// Not recursive: the public functions take it once, and the helpers in this namespace expect it to
// be held already.
std::mutex g_menuLock;
std::unordered_map<uintptr_t, MenuData> g_menus;   // guarded by g_menuLock
uintptr_t g_nextMenu = 0x20000;                    // guarded by g_menuLock
std::map<UINT, std::vector<kvwin::MenuTemplateItem>> g_menuTemplates;   // guarded by g_menuLock

uintptr_t Key(HMENU menu) { return reinterpret_cast<uintptr_t>(menu); }

// Under g_menuLock: the menu, or null for a stale handle.
MenuData* Find(HMENU menu) {
    // The pointer given out survives insertions, since an unordered_map does not move its elements
    // when it grows; erasing the menu ends it.
    auto it = g_menus.find(Key(menu));
    return it == g_menus.end() ? nullptr : &it->second;
}

// Under g_menuLock. Keys count upwards, so a destroyed menu's handle does not come to name a newer
// menu.
HMENU MakeMenuLocked() {
    const uintptr_t key = g_nextMenu++;
    g_menus[key] = MenuData{};
    return reinterpret_cast<HMENU>(key);
}

// Under g_menuLock: the position an item names, -1 when none.
int PositionOf(const MenuData& data, UINT item, UINT flags) {
    // By position, an index past the end gives -1. By command, the first plain item with the id
    // wins; popups and separators are skipped, and submenus are not searched.
    if (flags & MF_BYPOSITION) return item < data.items.size() ? static_cast<int>(item) : -1;
    for (size_t i = 0; i < data.items.size(); ++i) {
        if (!(data.items[i].flags & (MF_POPUP | MF_SEPARATOR)) && data.items[i].id == item) return static_cast<int>(i);
    }
    return -1;
}

// Under g_menuLock: removes a menu and, through its items, the submenus below it. The entry leaves
// the table before the recursion, so a submenu that is reached twice, or that leads back to this
// menu, is simply not found the second time.
void DestroyLocked(HMENU menu) {
    auto it = g_menus.find(Key(menu));
    if (it == g_menus.end()) return;
    const MenuData data = std::move(it->second);
    g_menus.erase(it);
    for (const MenuItem& item : data.items) {
        if (item.submenu) DestroyLocked(item.submenu);
    }
}

// Under g_menuLock: copies a menu and its submenus into out. The top menu has depth 0 and depth 17
// is refused, which ends the recursion when menus contain each other.
bool ViewLocked(HMENU menu, std::vector<kvwin::detail::MenuItemView>& out, int depth) {
    const MenuData* data = Find(menu);
    if (!data || depth > 16) return false;
    for (size_t i = 0; i < data->items.size(); ++i) {
        const MenuItem& item = data->items[i];
        // The default is matched against the index in the stored menu, not in out, so items
        // skipped before it do not shift it.
        kvwin::detail::MenuItemView view{item.flags, item.id, item.text, {}, static_cast<int>(i) == data->defaultPosition};
        // A popup whose submenu is stale or too deep is left out; the items after it are still
        // copied.
        if (item.submenu && !ViewLocked(item.submenu, view.children, depth + 1)) continue;
        out.push_back(std::move(view));
    }
    return true;
}

// Under g_menuLock: menu must exist, as the result of Find is used unchecked. An item with
// children becomes a popup whatever its flags say, so a template with one item holding two
// children makes two menus: the given one with one item, and a submenu with two.
void AppendTemplateLocked(HMENU menu, const std::vector<kvwin::MenuTemplateItem>& items) {
    for (const kvwin::MenuTemplateItem& item : items) {
        MenuItem made{item.flags, item.id, nullptr, item.text};
        if (!item.children.empty()) {
            made.flags |= MF_POPUP;
            made.submenu = MakeMenuLocked();
            AppendTemplateLocked(made.submenu, item.children);
        }
        Find(menu)->items.push_back(std::move(made));
    }
}

}  // namespace

HMENU CreatePopupMenu() {
    std::lock_guard<std::mutex> lock(g_menuLock);
    return MakeMenuLocked();
}

HMENU CreateMenu() { return CreatePopupMenu(); }

BOOL DestroyMenu(HMENU menu) {
    std::lock_guard<std::mutex> lock(g_menuLock);
    if (!Find(menu)) return FALSE;
    DestroyLocked(menu);
    return TRUE;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrSubmenu, const wchar_t* text) {
    std::lock_guard<std::mutex> lock(g_menuLock);
    MenuData* data = Find(menu);
    if (!data) return FALSE;
    MenuItem item{flags, 0, nullptr, text ? text : L""};
    if (flags & MF_POPUP) {
        item.submenu = reinterpret_cast<HMENU>(idOrSubmenu);
        // The submenu must already exist, and a menu cannot be put directly into itself.
        if (!Find(item.submenu) || item.submenu == menu) return FALSE;
    } else {
        item.id = static_cast<UINT>(idOrSubmenu);
    }
    data->items.push_back(std::move(item));
    return TRUE;
}

int GetMenuItemCount(HMENU menu) {
    std::lock_guard<std::mutex> lock(g_menuLock);
    const MenuData* data = Find(menu);
    return data ? static_cast<int>(data->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    std::lock_guard<std::mutex> lock(g_menuLock);
    const MenuData* data = Find(menu);
    // The sign is tested before the cast to size_t, which would turn a negative position into a
    // huge one. A popup item gives the same all-ones answer as a bad position.
    if (!data || position < 0 || static_cast<size_t>(position) >= data->items.size()) return static_cast<UINT>(-1);
    const MenuItem& item = data->items[static_cast<size_t>(position)];
    return (item.flags & MF_POPUP) ? static_cast<UINT>(-1) : item.id;
}

HMENU GetSubMenu(HMENU menu, int position) {
    std::lock_guard<std::mutex> lock(g_menuLock);
    const MenuData* data = Find(menu);
    if (!data || position < 0 || static_cast<size_t>(position) >= data->items.size()) return nullptr;
    return data->items[static_cast<size_t>(position)].submenu;
}

BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition) {
    std::lock_guard<std::mutex> lock(g_menuLock);
    MenuData* data = Find(menu);
    if (!data) return FALSE;
    // All ones means no default. It has to be handled before PositionOf, which would look for it
    // as an ordinary id or position.
    if (item == static_cast<UINT>(-1)) {
        data->defaultPosition = -1;
        return TRUE;
    }
    const int position = PositionOf(*data, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
    if (position < 0) return FALSE;
    data->defaultPosition = position;
    return TRUE;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    std::lock_guard<std::mutex> lock(g_menuLock);
    MenuData* data = Find(menu);
    const int position = data ? PositionOf(*data, item, flags) : -1;
    // All ones reports a missing menu or item, since 0 already means that the item was unchecked.
    if (position < 0) return static_cast<DWORD>(-1);
    MenuItem& entry = data->items[static_cast<size_t>(position)];
    const DWORD previous = entry.flags & MF_CHECKED;
    // Only the check bit is taken from flags; the other bits, such as MF_BYPOSITION, say how to
    // find the item and are not stored.
    entry.flags = (entry.flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return previous;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    std::lock_guard<std::mutex> lock(g_menuLock);
    MenuData* data = Find(menu);
    const int position = data ? PositionOf(*data, item, flags) : -1;
    if (position < 0) return -1;
    MenuItem& entry = data->items[static_cast<size_t>(position)];
    const BOOL previous = static_cast<BOOL>(entry.flags & (MF_GRAYED | MF_DISABLED));
    // Both bits are replaced together: a grayed item given MF_DISABLED ends up with MF_DISABLED
    // alone, and the call returns MF_GRAYED. Flags with neither bit enable the item.
    entry.flags = (entry.flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return previous;
}

namespace kvwin {

void RegisterMenuTemplate(UINT id, std::vector<MenuTemplateItem> items) {
    std::lock_guard<std::mutex> lock(g_menuLock);
    // A second registration under the same id replaces the first; menus already loaded from it
    // stay as they are.
    g_menuTemplates[id] = std::move(items);
}

// Each call builds new menus, so checking or disabling an item in one does not show in another.
// The caller releases the tree with DestroyMenu.
HMENU LoadMenu(UINT id) {
    std::lock_guard<std::mutex> lock(g_menuLock);
    auto it = g_menuTemplates.find(id);
    if (it == g_menuTemplates.end()) return nullptr;
    const HMENU menu = MakeMenuLocked();
    AppendTemplateLocked(menu, it->second);
    return menu;
}

namespace detail {

// The copy is made under the lock and used without it, so a menu can be changed or destroyed while
// its view is on show. An empty menu gives an empty list, an unknown handle gives nullopt.
std::optional<std::vector<MenuItemView>> ViewOfMenu(HMENU menu) {
    std::lock_guard<std::mutex> lock(g_menuLock);
    std::vector<MenuItemView> view;
    if (!ViewLocked(menu, view, 0)) return std::nullopt;
    return view;
}

}  // namespace detail

}  // namespace kvwin
