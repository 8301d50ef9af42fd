// The two menus over the main dialog and the rules that switch between them: the main
// menu while nothing is sung, the sing menu while a song plays, each on its own page
// stack. Window thread only.
#pragma once

#include "kvwin/types.h"

namespace kvwin {
class Wnd;
}
class CListBase;
class MultiDlgList;

// Hides the sing menu and shows the main menu (a new one unless it is on top already).
void ShowMainMenu();
// Hides the main menu and shows the sing menu of sung songs (a new one unless it is on top).
void ShowSingMenu();
// The sing menu while the engine plays, else the main menu, each new, the other stack's
// top hidden.
void ShowMenuForPlayState();
// Empties both stacks and opens the other menu: the sing menu (the recording's while the
// current entry records) when the main menu was active, else the main menu.
void ToggleMenus();
// Hides both stacks' tops (state 2) and brings the main dialog forward.
void HideMenus();
// True when either stack's top page has a visible window; a top page whose window is gone
// is popped on the way and counts as not visible.
bool IsMenuPageVisible();
// A new sing menu (the recording's when recording), shown and pushed on the sing stack,
// state 1, with the old one left below it.
void OpenSingMenu(bool recording);

// How a page made by its maker is opened.
struct PageOpening {
    bool show = true;
    bool activate = true;
    int state = -1;                  // the menu state to set before the push; -1 leaves it
    const wchar_t* title = nullptr;  // a window title other than the window name
};
// Creates the page with the template under the parent and pushes it on the stack as the
// opening says; nothing for null. A page whose window cannot be made is deleted.
void OpenPage(CListBase* page, UINT templateId, kvwin::Wnd* parent, MultiDlgList& stack, const PageOpening& opening);
