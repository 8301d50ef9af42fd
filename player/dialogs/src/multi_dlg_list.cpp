/*
 * Keeps pages in stacks whose list front is the top, hiding the old top when a new page is pushed.
 * A stack owns its pages and deletes them in PopTop and Clear. The menu state and the focus page
 * handle are globals shared by both stacks, so hiding the top of either one clears the handle.
 */
#include "dialogs/multi_dlg_list.h"

#include "player_links.h"
#include "kvwin/wnd.h"
#include "uikit/list_base.h"

int g_menuState = player::kMenuStateMain;
int g_prevMenuState = player::kMenuStateMain;
HWND g_hFocusPage = nullptr;

// Keeps one step of history: going from main to sing to none leaves sing as the previous state.
void SetMenuState(int state) {
    g_prevMenuState = g_menuState;
    g_menuState = state;
}

MultiDlgList::~MultiDlgList() { Clear(); }

void MultiDlgList::Push(CListBase* page) {
    if (page == nullptr) return;
    PushHidden(page);
    ShowTop();
}

void MultiDlgList::PushHidden(CListBase* page) {
    if (page == nullptr) return;
    // A page is held once: pushed again, it moves to the top (a stack deletes what it holds).
    if (auto* holder = dynamic_cast<MultiDlgList*>(page->GetPageStack())) holder->m_pages.remove(page);
    // The page has already left its old list, so pushing the current top again hides the page
    // below it, not itself.
    HideTop();
    page->SetPageStack(this);
    m_pages.push_front(page);
}

void MultiDlgList::ShowTop() {
    CListBase* top = Top();
    if (top == nullptr) return;
    g_hFocusPage = top->GetSafeHwnd();
    top->ShowPage();
    player::dialogs::PostToMainDialog(UM_SHOW_MENU_BUTTONS, SW_HIDE);
}

void MultiDlgList::HideTop() {
    CListBase* top = Top();
    if (top != nullptr && top->GetSafeHwnd() != nullptr) top->HidePage();
    g_hFocusPage = nullptr;
}

// Does not show the page that becomes the top; that takes a call to ShowTop.
void MultiDlgList::PopTop() {
    if (m_pages.empty()) return;
    CListBase* top = m_pages.front();
    m_pages.pop_front();
    Dispose(top);
}

void MultiDlgList::Clear() {
    // Taken off first: a page's destruction may look at the stack.
    std::list<CListBase*> pages;
    pages.swap(m_pages);
    for (CListBase* page : pages) {
        if (page->GetSafeHwnd() != nullptr && page->GetSafeHwnd() == g_hFocusPage) g_hFocusPage = nullptr;
        Dispose(page);
    }
}

void MultiDlgList::Dispose(CListBase* page) {
    // Detached first, so the page finds no stack while it is destroyed. The main dialog's pointers
    // to it are dropped before the object goes.
    page->SetPageStack(nullptr);
    player::dialogs::ForgetPage(page);
    kvwin::DestroyAndDelete(page);
}

MultiDlgList& MainMenuStack() {
    // Never deleted, so no page is destroyed during static destruction at exit.
    static MultiDlgList& stack = *new MultiDlgList;
    return stack;
}

MultiDlgList& SingMenuStack() {
    static MultiDlgList& stack = *new MultiDlgList;
    return stack;
}

void PushSingMenuPage(CListBase* page) { SingMenuStack().PushHidden(page); }
