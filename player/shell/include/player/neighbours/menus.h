// The two menu page stacks and the menus over the main dialog, as the rest of the shell
// drives them. The menus implement this class and the program's main installs it
// (neighbours.h); until then a stand-in keeps two empty stacks and shows nothing.
#pragma once

#include "kvwin/types.h"

namespace kvwin {
class Wnd;
}
class CListBase;

namespace player {

// The stacks, and the menu states (which stack is on screen).
inline constexpr int kMainMenuStack = 0;
inline constexpr int kSingMenuStack = 1;
inline constexpr int kMenuStateMain = 0;
inline constexpr int kMenuStateSing = 1;
inline constexpr int kMenuStateNone = 2;

class Menus {
public:
    virtual ~Menus() = default;
    virtual void ShowMainMenu() = 0;
    virtual void ShowSingMenu() = 0;
    virtual void ShowMenuForPlayState() = 0;
    virtual void ToggleMenus() = 0;
    virtual void HideMenus() = 0;
    // Pops top pages whose window is gone on the way.
    virtual bool IsMenuPageVisible() = 0;

    virtual CListBase* TopPage(int stack) = 0;
    virtual void HideTop(int stack) = 0;
    virtual void ShowTop(int stack) = 0;
    // Hides the old top, links the page to the stack and shows it on top; nothing for null.
    virtual void Push(CListBase* page, int stack) = 0;
    // Destroys and deletes every page of the stack.
    virtual void Clear(int stack) = 0;

    // The menu state; setting it keeps the one before as the previous state.
    virtual int MenuState() = 0;
    virtual void SetMenuState(int state) = 0;
    // The page last shown by a stack, which gets the focus and the forwarded Enter key.
    virtual HWND FocusPage() = 0;
    // A new sing menu (the recording's when recording), shown, pushed on the sing stack,
    // menu state 1.
    virtual void OpenSingMenu(bool recording) = 0;
    // A new sing menu (CMenuSingPlay1 when recording, else CMenuSingPlay), created hidden
    // under the main dialog and not pushed; null when none can be made.
    virtual CListBase* NewSingMenuPage(bool recording) = 0;
    // Puts the page on top of the sing stack without showing it; nothing for null.
    virtual void PushSingMenuPage(CListBase* page) = 0;

    // Destroys and deletes the top page (at once, or once its handler returns when it
    // runs one); the caller shows the new top.
    virtual void PopTop(int stack) = 0;
    // Opens a page made by its maker: created with the template under the parent, shown,
    // made the active window, titled when a title is given, the menu state set, pushed
    // on the stack. Nothing for null.
    virtual void OpenPage(CListBase* page, UINT templateId, kvwin::Wnd* parent, int stack, int state,
                          const wchar_t* title = nullptr) = 0;
};

}  // namespace player
