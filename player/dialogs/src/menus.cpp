/*
 * Shows, hides and swaps the main menu and the singing menus, which live on two separate page
 * stacks. ShowMainMenu and ShowSingMenu reuse their menu if it is on top of its stack and
 * otherwise clear the stack and build a new one; the play state and toggle paths build anew. The
 * menu state is updated along with the change. OpenPage is the shared path that creates a page and
 * puts it on a stack.
 */
#include "dialogs/menus.h"

#include "dialogs/menu_pages.h"
#include "dialogs/multi_dlg_list.h"
#include "dialogs/play_queue_view.h"
#include "player/karvona_player_dlg.h"
#include "player_links.h"

namespace {

kvwin::Wnd* MainDialogWnd() { return player::dialogs::MainDialog(); }

// A new menu page under the main dialog, shown.
template <class Menu>
Menu* NewMenu() {
    // The caller has to push the result, since the stack is what later deletes it.
    auto* menu = new Menu(MainDialogWnd());
    menu->Create(Menu::kTemplate, MainDialogWnd());
    menu->ShowWindow(SW_SHOW);
    return menu;
}

void OpenMainMenu() {
    MainMenu* menu = NewMenu<MainMenu>();
    menu->SetActiveWindow();
    SetMenuState(player::kMenuStateMain);
    MainMenuStack().Push(menu);
}

void OpenSingPlayMenu(bool recording) {
    // The two menu classes are siblings, so one arm is cast to give the conditional a common
    // pointer type.
    CListBase* menu = recording ? static_cast<CListBase*>(NewMenu<CMenuSingPlay1>()) : NewMenu<CMenuSingPlay>();
    SetMenuState(player::kMenuStateSing);
    SingMenuStack().Push(menu);
}

// Looks at the top page only. A page whose window is gone is popped and deleted here, so this
// query can change the stack.
bool TopShows(MultiDlgList& stack) {
    CListBase* top = stack.Top();
    if (top == nullptr) return false;
    if (top->GetSafeHwnd() == nullptr) {
        stack.PopTop();
        return false;
    }
    return top->IsWindowVisible() != FALSE;
}

}  // namespace

void ShowMainMenu() {
    SingMenuStack().HideTop();
    MultiDlgList& stack = MainMenuStack();
    // An empty stack gives a null top, and casting null gives null, so that case also builds a new
    // menu.
    if (dynamic_cast<MainMenu*>(stack.Top()) != nullptr) {
        stack.ShowTop();
        SetMenuState(player::kMenuStateMain);
    } else {
        stack.Clear();
        OpenMainMenu();
    }
    // SetMenuState has just stored the former state as the previous one; overwriting it leaves
    // both at main.
    g_prevMenuState = player::kMenuStateMain;
}

void ShowSingMenu() {
    MainMenuStack().HideTop();
    MultiDlgList& stack = SingMenuStack();
    // CMenuSingPlay1 fails this cast, so a recording menu on top is replaced by the ordinary one.
    if (dynamic_cast<CMenuSingPlay*>(stack.Top()) != nullptr) {
        stack.ShowTop();
    } else {
        stack.Clear();
        stack.Push(NewMenu<CMenuSingPlay>());
    }
    SetMenuState(player::kMenuStateSing);
    g_prevMenuState = player::kMenuStateSing;
}

// Empties only the stack it is about to use; the other keeps its pages with the top one hidden.
void ShowMenuForPlayState() {
    MainMenuStack().HideTop();
    SingMenuStack().HideTop();
    if (player::dialogs::EnginePlayState() == player::dialogs::kEnginePlaying) {
        SingMenuStack().Clear();
        OpenSingPlayMenu(false);
    } else {
        MainMenuStack().Clear();
        OpenMainMenu();
    }
}

void ToggleMenus() {
    // From the main menu the toggle goes to a singing menu; from other states, none included, it
    // goes to the main menu.
    const bool mainWasActive = g_menuState == player::kMenuStateMain;
    MainMenuStack().HideTop();
    MainMenuStack().Clear();
    SingMenuStack().Clear();
    if (mainWasActive) {
        OpenSingPlayMenu(player::dialogs::ThePlayQueueView().CurrentKind() == player::dialogs::kEntryRecording);
    } else {
        OpenMainMenu();
    }
}

void HideMenus() {
    MainMenuStack().HideTop();
    SingMenuStack().HideTop();
    SetMenuState(player::kMenuStateNone);
    if (kvwin::Wnd* main = MainDialogWnd(); main != nullptr && main->GetSafeHwnd() != nullptr) main->SetForegroundWindow();
}

bool IsMenuPageVisible() {
    // Both calls are made before the test, because || could skip the second and leave a windowless
    // page on that stack.
    const bool sing = TopShows(SingMenuStack());
    const bool main = TopShows(MainMenuStack());
    return sing || main;
}

void OpenSingMenu(bool recording) { OpenSingPlayMenu(recording); }

// Takes ownership of the page: it is deleted if creation fails and otherwise handed to the stack.
// A negative state leaves the menu state as it is.
void OpenPage(CListBase* page, UINT templateId, kvwin::Wnd* parent, MultiDlgList& stack, const PageOpening& opening) {
    if (page == nullptr) return;
    if (!page->Create(templateId, parent)) {
        delete page;
        return;
    }
    if (opening.show) page->ShowWindow(SW_SHOW);
    if (opening.activate) page->SetActiveWindow();
    if (opening.title != nullptr) page->SetWindowText(opening.title);
    if (opening.state >= 0) SetMenuState(opening.state);
    stack.Push(page);
}
