#include "support/neighbour_doubles.h"

#include <memory>

#include "kvwin/styles.h"
#include "uikit/list_base.h"

namespace singing::test {

namespace {

NeighbourLog g_log;
TestPageStack g_stacks[2];

class TestMenus : public player::Menus {
public:
    void ShowMainMenu() override { ++g_log.mainMenuShown; }
    void ShowSingMenu() override {}
    void ShowMenuForPlayState() override {}
    void ToggleMenus() override {}
    void HideMenus() override {}
    bool IsMenuPageVisible() override { return false; }
    CListBase* TopPage(int stack) override { return g_stacks[stack].Top(); }
    void HideTop(int stack) override { g_stacks[stack].HideTop(); }
    void ShowTop(int stack) override { g_stacks[stack].ShowTop(); }
    void Push(CListBase* page, int stack) override { g_stacks[stack].Push(page); }
    void Clear(int stack) override {
        while (g_stacks[stack].Top() != nullptr) g_stacks[stack].PopTop();
    }
    int MenuState() override { return player::kMenuStateMain; }
    void SetMenuState(int) override {}
    HWND FocusPage() override { return nullptr; }
    void OpenSingMenu(bool) override {}
};

class TestMessageDialogs : public player::MessageDialogs {
public:
    std::unique_ptr<player::NoticeWindow> NewNotice(kvwin::Wnd*, const std::wstring&, int) override { return nullptr; }
    void ShowTipText(int itemId, int displayMs, const std::wstring& text, std::uint32_t argb) override {
        g_log.tips.push_back({itemId, displayMs, text, argb});
    }
    INT_PTR RunOkCancel(kvwin::Wnd*, const std::wstring&) override { return IDCANCEL; }
    INT_PTR RunNoticeOkCancel(kvwin::Wnd*, const std::wstring&, int) override { return IDCANCEL; }
};

}  // namespace

CListBase* TestPageStack::Top() const { return m_pages.empty() ? nullptr : m_pages.back(); }

void TestPageStack::HideTop() {
    if (CListBase* top = Top()) top->ShowWindow(SW_HIDE);
}

void TestPageStack::PopTop() {
    CListBase* top = Top();
    if (top == nullptr) return;
    m_pages.pop_back();
    top->DestroyWindow();
    delete top;
}

void TestPageStack::ShowTop() {
    if (CListBase* top = Top()) top->ShowWindow(SW_SHOW);
}

void TestPageStack::Push(CListBase* page) {
    if (page == nullptr) return;
    page->SetPageStack(this);
    m_pages.push_back(page);
}

void UseTestNeighbours() {
    static const bool installed = [] {
        player::Neighbours neighbours;
        neighbours.menus = std::make_unique<TestMenus>();
        neighbours.messageDialogs = std::make_unique<TestMessageDialogs>();
        player::InstallNeighbours(std::move(neighbours));
        return true;
    }();
    (void)installed;
    g_log = {};
    for (TestPageStack& stack : g_stacks)
        while (stack.Top() != nullptr) stack.PopTop();
    uikit::GetKitHost().menuStacks[0] = &g_stacks[0];
    uikit::GetKitHost().menuStacks[1] = &g_stacks[1];
}

NeighbourLog& Seen() { return g_log; }
TestPageStack& MainStack() { return g_stacks[0]; }

}  // namespace singing::test
