// The two page stacks of the menus, with the menu state that says which is on screen and
// the page that has the focus. A stack owns its pages: a page popped or cleared has its
// window destroyed at once and is deleted, once its handlers have returned when one of
// them runs (a page closes itself from its own button; a stack is cleared while one of
// its pages waits in a modal choice). Window thread only.
#pragma once

#include <list>

#include "player/neighbours/menus.h"
#include "uikit/kit_context.h"

class CListBase;

class MultiDlgList final : public uikit::PageStack {
public:
    MultiDlgList() = default;
    ~MultiDlgList() override;
    MultiDlgList(const MultiDlgList&) = delete;
    MultiDlgList& operator=(const MultiDlgList&) = delete;

    // Hides the old top, links the page to this stack, puts it on top and shows it;
    // nothing for a null page.
    void Push(CListBase* page);
    // As Push, without showing the page (the caller shows it, or not).
    void PushHidden(CListBase* page);
    // The top page's place and show, the focus page, and the menu buttons hidden.
    void ShowTop() override;
    // Hides the top page (its own way) when it has a window; the focus page is none after.
    void HideTop() override;
    // Destroys and deletes the top page; the caller shows the new top.
    void PopTop() override;
    // Destroys and deletes every page, top first, and empties the stack.
    void Clear();
    CListBase* Top() const override { return m_pages.empty() ? nullptr : m_pages.front(); }
    CListBase* GetTop() const { return Top(); }
    // Top first.
    const std::list<CListBase*>& Pages() const { return m_pages; }

private:
    void Dispose(CListBase* page);

    std::list<CListBase*> m_pages;   // the front is the top
};

// The main menu and the pages opened from it, and the sing menu and its pages. They live
// for the whole run (never destroyed, so no page outlives the window layer at exit).
MultiDlgList& MainMenuStack();
MultiDlgList& SingMenuStack();

// The menu state (player::kMenuStateMain, kMenuStateSing, kMenuStateNone: both hidden);
// the state before its last change; and the window of the page last shown by a stack,
// which the main dialog gives the focus and the Enter key.
extern int g_menuState;
extern int g_prevMenuState;
extern HWND g_hFocusPage;
// Changes g_menuState, keeping the value before in g_prevMenuState.
void SetMenuState(int state);

// Pushes the page on the sing stack without showing it.
void PushSingMenuPage(CListBase* page);
