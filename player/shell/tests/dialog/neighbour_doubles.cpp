#include "neighbour_doubles.h"

#include "kvwin/styles.h"
#include "player/neighbours/page_makers.h"
#include "uikit/list_base.h"

namespace dialogtest {

namespace {

// Does not own the window: the caller of NewLyricWindow does, so the pointer is good only while
// that owner lives. A later lyric window replaces it.
LyricWindowDouble* g_lastLyricWindow = nullptr;

// Cuts each wide character to one char, which is right for ASCII names such as CSeniorFun and
// would garble others.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

class SingingViewDouble : public player::SingingView {
public:
    std::unique_ptr<player::LyricWindow> NewLyricWindow() override {
        auto window = std::make_unique<LyricWindowDouble>();
        g_lastLyricWindow = window.get();
        return window;
    }
    std::unique_ptr<player::VideoPlayer> NewVideoPlayer() override { return nullptr; }
    std::unique_ptr<player::PitchCurve> NewPitchCurve() override { return nullptr; }
    INT_PTR RunScoreWindow(kvwin::Wnd*, const player::ScoreResult&) override { return IDCANCEL; }
    std::unique_ptr<player::KeyChoicePanel> NewKeyChoice(kvwin::Wnd*) override { return nullptr; }
};

class MenusDouble : public player::Menus {
public:
    void ShowMainMenu() override { Calls().push_back("ShowMainMenu"); }
    void ShowSingMenu() override { Calls().push_back("ShowSingMenu"); }
    void ShowMenuForPlayState() override { Calls().push_back("ShowMenuForPlayState"); }
    void ToggleMenus() override { Calls().push_back("ToggleMenus"); }
    void HideMenus() override { Calls().push_back("HideMenus"); }
    bool IsMenuPageVisible() override { return false; }
    CListBase* TopPage(int) override { return nullptr; }
    void HideTop(int) override {}
    void ShowTop(int) override {}
    void Push(CListBase*, int) override {}
    // The stack number is part of the line, so a test can tell Clear(0) from Clear(1) and check
    // their order.
    void Clear(int stack) override { Calls().push_back("Clear(" + std::to_string(stack) + ")"); }
    int MenuState() override { return player::kMenuStateMain; }
    void SetMenuState(int) override {}
    HWND FocusPage() override { return nullptr; }
    void OpenSingMenu(bool) override { Calls().push_back("OpenSingMenu"); }
    CListBase* NewSingMenuPage(bool) override { return nullptr; }
    void PushSingMenuPage(CListBase*) override {}
    void PopTop(int) override {}
    // The page is handed over with the call, and nothing here shows or keeps it, so it is deleted
    // at once.
    void OpenPage(CListBase* page, UINT, kvwin::Wnd*, int, int, const wchar_t*) override { delete page; }
};

class MessageDialogsDouble : public player::MessageDialogs {
public:
    std::unique_ptr<player::NoticeWindow> NewNotice(kvwin::Wnd*, const std::wstring& name, int) override {
        Calls().push_back("NewNotice(" + Narrow(name) + ")");
        return std::make_unique<NoticeDouble>();
    }
    void ShowTipText(int item, int displayMs, const std::wstring& text, std::uint32_t colour) override {
        Tips().push_back({item, displayMs, text, colour});
    }
    // Answers Cancel without opening a window, so no test blocks in a modal loop here.
    INT_PTR RunOkCancel(kvwin::Wnd*, const std::wstring&) override { return IDCANCEL; }
    INT_PTR RunNoticeOkCancel(kvwin::Wnd*, const std::wstring&, int) override { return IDCANCEL; }
};

class SidePanelsDouble : public player::SidePanels {
public:
    CListBase* NewMenuButtons() override { return nullptr; }
    CListBase* NewSeniorFun(const std::wstring& name) override {
        Calls().push_back("NewSeniorFun(" + Narrow(name) + ")");
        return nullptr;
    }
};

// A pop-up of the test's own, owned by the dialog as the neighbours' windows are.
BOOL MakePopup(kvwin::Wnd& window, kvwin::Wnd* parent, int width, int height) {
    return window.CreateEx(0, L"Double", L"", WS_POPUP, 0, 0, width, height, parent ? parent->GetSafeHwnd() : nullptr);
}

}  // namespace

// A static inside the function is built on first use, so the list is ready whichever source file
// asks first.
std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

std::vector<Tip>& Tips() {
    static std::vector<Tip> tips;
    return tips;
}

BOOL LyricWindowDouble::Create(kvwin::Wnd* parent) { return MakePopup(m_window, parent, 10, 10); }
// Tests compare with this size: a notice stays 120 wide when moved, and its height equals the
// record height.
BOOL NoticeDouble::Create(kvwin::Wnd* parent) { return MakePopup(m_window, parent, 120, kRecordHeight); }

void InstallDoubles() {
    // The initialiser of a function's static runs once, so further calls neither replace the
    // neighbours under a living dialog nor register the page makers again.
    static const bool installed = [] {
        player::Neighbours doubles;
        doubles.singingView = std::make_unique<SingingViewDouble>();
        doubles.menus = std::make_unique<MenusDouble>();
        doubles.messageDialogs = std::make_unique<MessageDialogsDouble>();
        doubles.sidePanels = std::make_unique<SidePanelsDouble>();
        player::InstallNeighbours(std::move(doubles));
        // The singing view's pages the dialog's keys open.
        player::RegisterPageMaker(player::kPageTuningConsole, [](const player::PageRequest&) -> CListBase* {
            Calls().push_back("NewTuningConsole");
            return nullptr;
        });
        player::RegisterPageMaker(player::kPageVoiceKeyTest, [](const player::PageRequest&) -> CListBase* {
            Calls().push_back("NewVoiceKeyTest");
            return nullptr;
        });
        return true;
    }();
    (void)installed;
}

LyricWindowDouble* LastLyricWindow() { return g_lastLyricWindow; }

}  // namespace dialogtest
