// Pages that go while their own code runs: a page closing itself from its own button,
// and a stack cleared while one of its pages waits in a modal choice. The window goes at
// once, the page when its handler has returned (the sanitizer build sees to the rest).
#include <gtest/gtest.h>

#include "dialogs/menus.h"
#include "dialogs/message_dialogs.h"
#include "dialogs/multi_dlg_list.h"
#include "kvwin/queue.h"
#include "kvwin/window_api.h"
#include "player/neighbours/neighbours.h"
#include "support/dialogs_fixture.h"
#include "support/kvwin_test_support.h"

namespace {

using dialogs_test::DialogsTest;
using dialogs_test::StandInPage;

TEST_F(DialogsTest, APageClosedByItsOwnButtonGoesAndThePageBelowShows) {
    ShowMainMenu();
    ClickControl(MainMenuStack().Top()->GetSafeHwnd(), 101);   // the category page
    const HWND page = MainMenuStack().Top()->GetSafeHwnd();
    bool windowGoneAtOnce = false;
    StandInPage::OnClick() = [&](StandInPage& self) {
        self.ClosePage();
        windowGoneAtOnce = !::IsWindow(page);
    };
    ClickControl(page, 101);   // the page goes on with its click after closing
    Settle();
    EXPECT_TRUE(windowGoneAtOnce);
    EXPECT_EQ(StandInPage::Alive(), 0);
    EXPECT_EQ(StackNames(0), std::vector<std::wstring>{L"MainMenu"});
    EXPECT_EQ(VisiblePages(), std::vector<std::wstring>{L"MainMenu"});
    EXPECT_EQ(g_hFocusPage, MainMenuStack().Top()->GetSafeHwnd());
}

// A helper window of the test: asks for the main menu when its message comes, as the
// song road does when the queue runs empty.
class MainMenuAsker : public kvwin::test::RecordingWnd {
public:
    static constexpr UINT kAsk = WM_USER + 90;
    MainMenuAsker() {
        CreateEx(0, L"MainMenuAsker", L"", WS_POPUP, 0, 0, 10, 10, nullptr);
        SetHandler([](UINT message, WPARAM, LPARAM, LRESULT*) {
            if (message == kAsk) ShowMainMenu();
            return false;
        });
    }
};

TEST_F(DialogsTest, AStackClearedDuringAPagesModalChoiceLetsThePageFinishFirst) {
    ShowMainMenu();
    ClickControl(MainMenuStack().Top()->GetSafeHwnd(), 101);   // the category page
    ASSERT_EQ(StackNames(0), (std::vector<std::wstring>{L"CSongClassifyPage", L"MainMenu"}));
    const HWND page = MainMenuStack().Top()->GetSafeHwnd();

    MainMenuAsker asker;
    INT_PTR answer = 0;
    int clicksSeen = 0;
    StandInPage::OnClick() = [&](StandInPage& self) {
        CDlgRSSel choice(L"CListRSSelectDlg", &self);
        choice.SetSongName(L"月亮代表我的心");
        asker.PostMessage(MainMenuAsker::kAsk);
        answer = choice.DoModal();
        clicksSeen = self.clicks;   // the page is still there to be read
    };
    ClickControl(page, 101);
    Settle();

    EXPECT_EQ(answer, -1);   // its choice went with the page's window
    EXPECT_EQ(clicksSeen, 1);
    EXPECT_FALSE(::IsWindow(page));
    EXPECT_EQ(StackNames(0), std::vector<std::wstring>{L"MainMenu"});
    EXPECT_EQ(StandInPage::Alive(), 0);
    EXPECT_EQ(Main().m_pRSSelDlg, nullptr);
}

}  // namespace
