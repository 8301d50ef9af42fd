// The buttons of the main menu, the two sing menus and the advanced functions against
// stand-in pages: the page each opens, the stack it lands on, its parent, the menu state
// and what the main dialog is told.
#include <gtest/gtest.h>

#include <functional>

#include "dialogs/menus.h"
#include "dialogs/multi_dlg_list.h"
#include "dialogs/side_panels.h"
#include "kvwin/window_api.h"
#include "player/main_dialog_messages.h"
#include "player/neighbours/neighbours.h"
#include "support/dialogs_fixture.h"

namespace {

using dialogs_test::DialogsTest;
using dialogs_test::TestMainDialog;

// The menu that Open puts on screen before the row's button is pressed. RecordingSing differs from
// Sing in being opened through OpenSingMenu(true).
enum class Menu { Main, Sing, RecordingSing, Advanced };
// None means that the row leaves the parent unchecked, not that the page is expected to have no
// parent.
enum class Parent { None, Menu, MainDialog };

// One row of the table: the first members set up the menu, the button and the player's state, the
// rest say what must hold after the click.
struct Press {
    const char* name;
    Menu menu;
    int button;
    // In the rows 1 is a song playing, 2 a paused one and 3 nothing playing. The recording button
    // shows why it matters: 102 records at 1 and does nothing at 2.
    int playState;
    int queueKind;
    // Only one row sets this to false: button 107 then shows the tip and posts nothing, where a
    // logged-in member's click posts UM_QUIT_PLAYER with 1.
    bool loggedIn;
    // What follows.
    int stack;                  // where the top is looked at
    std::wstring top;           // that stack's top page
    Parent parent;              // the parent the new page was made with
    // The value of g_menuState after the click. It does not follow from the stack alone: from the
    // sing menu, tuning leaves 0 and background leaves 1, both with their page on the sing stack.
    int state;
    // Compared as a whole and in order, so an unexpected message fails the row just as a missing
    // one does. UM_SHOW_MENU_BUTTONS is filtered out before the comparison.
    std::vector<TestMainDialog::Post> posts;   // UM_QUIT_PLAYER and UM_STOP_SONG
    // Extra checks for this row, run last. It may be left empty, and the loop tests for that
    // before calling it.
    std::function<void(DialogsTest&)> more;
};

constexpr int kMain = 0;
constexpr int kSing = 1;

class MenuButtons : public DialogsTest {
protected:
    // Opens the menu through the same calls the player's code offers and returns the page now on
    // top of its stack, which is the page whose button gets clicked.
    CListBase* Open(Menu menu) {
        switch (menu) {
        case Menu::Main:
            ShowMainMenu();
            return MainMenuStack().Top();
        case Menu::Sing:
            ShowSingMenu();
            return SingMenuStack().Top();
        case Menu::RecordingSing:
            OpenSingMenu(true);
            return SingMenuStack().Top();
        case Menu::Advanced:
            // The main menu goes in first so that the advanced page has a page below it. The row
            // for button 107 relies on this: it expects that click to leave one page, the main
            // menu.
            ShowMainMenu();
            // This page is named CSeniorFun, while the one that the main menu's button 106 opens
            // is named CSeniorFunB, so the name on top tells the two apart.
            player::TheMenus().OpenPage(player::TheSidePanels().NewSeniorFun(L"CSeniorFun"), kSeniorFunDialogTemplate,
                                        &Main(), player::kMainMenuStack, player::kMenuStateMain);
            return MainMenuStack().Top();
        }
        // Reached only with a value outside the enum. The caller's ASSERT_NE turns the null into a
        // failure before the menu is used.
        return nullptr;
    }
};

// The one post expected wherever a click must stop the song, including the start of a recording,
// which stops the current song first or along with it.
const auto kStop = TestMainDialog::Post{UM_STOP_SONG, 0};
const std::wstring kSongList = L"CSongListPage";

TEST_F(MenuButtons, OpenTheirPagesOnTheirStacksAndTellTheMainDialog) {
    // Rows that differ in one input show the conditions. Button 102 of the sing menu records index
    // 0 and posts a stop with play state 1 and queue kind 0; play state 2 or queue kind 1 gives
    // neither, and the menu stays on top.
    const Press presses[] = {
        {"main: categories", Menu::Main, 101, 3, -1, true, kMain, L"CSongClassifyPage", Parent::MainDialog, 0, {},
         [](DialogsTest& test) { EXPECT_EQ(test.Main().m_bHelpNotice, 0); }},
        {"main: song book", Menu::Main, 102, 3, -1, true, kMain, kSongList, Parent::Menu, 0, {},
         [](DialogsTest& test) {
             // Made() is emptied before the menu opens, not before the click, so it can also hold
             // pages made on the way. The last entry is the one the click made.
             const auto& made = test.Made().back().request;
             EXPECT_EQ(made.titleImage, L"SongList\\MyAlbume");
             EXPECT_EQ(made.listMode, 3);
             EXPECT_EQ(test.Main().m_pListPage, MainMenuStack().Top());
             EXPECT_EQ(MainMenuStack().Top()->Records().FindStringByKey(L"DownLoadTip")->shown, 1);
         }},
        {"main: queue", Menu::Main, 103, 3, -1, true, kMain, L"CDlgMissonList", Parent::Menu, 0, {},
         [](DialogsTest& test) {
             // The window name in the request differs from the name the page on top answers to,
             // CDlgMissonList, so both are checked.
             const auto& made = test.Made().back().request;
             EXPECT_EQ(made.windowName, L"CSingerListPage");
             EXPECT_EQ(made.titleImage, L"SongList\\SingSelected");
             EXPECT_EQ(made.listMode, 2);
             EXPECT_EQ(made.entries, test.Queue().pending);
         }},
        {"main: history", Menu::Main, 104, 3, -1, true, kMain, kSongList, Parent::Menu, 0, {},
         [](DialogsTest& test) {
             EXPECT_EQ(test.Made().back().request.titleImage, L"SongList\\SingHistory");
             EXPECT_EQ(test.Made().back().request.listMode, 4);
         }},
        {"main: albums", Menu::Main, 105, 3, -1, true, kMain, L"CMyAlbumDlg14", Parent::Menu, 0, {}, {}},
        {"main: advanced functions", Menu::Main, 106, 3, -1, true, kMain, L"CSeniorFunB", Parent::None, 0, {}, {}},
        {"main: exit asks first", Menu::Main, 107, 3, -1, true, kMain, L"MainMenu", Parent::None, 0,
         {{UM_QUIT_PLAYER, 1}}, {}},
        {"main: exit before logging in only tells", Menu::Main, 107, 3, -1, false, kMain, L"MainMenu", Parent::None, 0,
         {}, [](DialogsTest& test) {
             // The assertion keeps the next line from going through a null tip dialog.
             ASSERT_TRUE(test.Main().m_pTipDlg);
             EXPECT_TRUE(::IsWindowVisible(test.Main().m_pTipDlg->GetSafeHwnd()));
         }},
        {"sing: stop", Menu::Sing, 101, 1, 0, true, kSing, L"CMenuSingCtrlDlgC", Parent::None, 2, {kStop}, {}},
        {"sing: record this song", Menu::Sing, 102, 1, 0, true, kSing, L"CMenuSingCtrlDlgC", Parent::None, 1, {kStop},
         [](DialogsTest& test) { EXPECT_EQ(test.Queue().recordings, std::vector<int>{0}); }},
        {"sing: no recording while paused", Menu::Sing, 102, 2, 0, true, kSing, L"CMenuSingCtrlDlgC", Parent::None, 1,
         {}, [](DialogsTest& test) { EXPECT_TRUE(test.Queue().recordings.empty()); }},
        {"sing: no recording of a recording", Menu::Sing, 102, 1, 1, true, kSing, L"CMenuSingCtrlDlgC", Parent::None,
         1, {}, [](DialogsTest& test) { EXPECT_TRUE(test.Queue().recordings.empty()); }},
        {"sing: songs", Menu::Sing, 103, 1, 0, true, kMain, L"MainMenu", Parent::None, 0, {}, {}},
        {"sing: albums", Menu::Sing, 104, 1, 0, true, kSing, L"CMyAlbumDlg14", Parent::Menu, 1, {}, {}},
        {"sing: queue", Menu::Sing, 105, 1, 0, true, kSing, L"CDlgMissonList", Parent::Menu, 2, {}, {}},
        {"sing: tuning", Menu::Sing, 106, 1, 0, true, kSing, L"CTuningDlg", Parent::MainDialog, 0, {},
         [](DialogsTest&) { EXPECT_EQ(SingMenuStack().Top()->GetWindowText(), L"TiaoYinTai"); }},
        {"sing: background", Menu::Sing, 107, 1, 0, true, kSing, L"CBKOfSongSetDlg", Parent::MainDialog, 1, {}, {}},
        {"sing: main menu", Menu::Sing, 108, 1, 0, true, kMain, L"MainMenu", Parent::None, 0, {}, {}},
        {"recording: stop", Menu::RecordingSing, 101, 1, 1, true, kSing, L"CMenuSingCtrlDlgD", Parent::None, 2,
         {kStop}, {}},
        {"recording: songs", Menu::RecordingSing, 102, 1, 1, true, kMain, L"MainMenu", Parent::None, 0, {}, {}},
        {"recording: albums", Menu::RecordingSing, 103, 1, 1, true, kSing, L"CMyAlbumDlg14", Parent::Menu, 1, {}, {}},
        {"recording: queue", Menu::RecordingSing, 104, 1, 1, true, kSing, L"CDlgMissonList", Parent::Menu, 2, {}, {}},
        {"recording: tuning", Menu::RecordingSing, 105, 1, 1, true, kSing, L"CTuningDlg", Parent::MainDialog, 0, {},
         {}},
        {"recording: background", Menu::RecordingSing, 106, 1, 1, true, kSing, L"CBKOfSongSetDlg", Parent::MainDialog,
         1, {}, {}},
        {"recording: main menu", Menu::RecordingSing, 107, 1, 1, true, kMain, L"MainMenu", Parent::None, 0, {}, {}},
        {"advanced: voice key test", Menu::Advanced, 103, 3, -1, true, kMain, L"CDingDiaoDlg", Parent::MainDialog, 0,
         {}, {}},
        {"advanced: no voice key test while a song plays", Menu::Advanced, 103, 1, -1, true, kMain, L"CSeniorFun",
         Parent::None, 0, {},
         [](DialogsTest&) { EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(MainMenuStack().Top()->GetSafeHwnd(), 103))); }},
        {"advanced: tuning", Menu::Advanced, 105, 3, -1, true, kMain, L"CTuningDlg", Parent::MainDialog, 0, {},
         [](DialogsTest&) { EXPECT_EQ(MainMenuStack().Top()->GetWindowText(), L"TiaoYinTai"); }},
        {"advanced: background", Menu::Advanced, 106, 3, -1, true, kMain, L"CBKOfSongSetDlg", Parent::MainDialog, 0,
         {}, {}},
        {"advanced: back to the page below", Menu::Advanced, 107, 3, -1, true, kMain, L"MainMenu", Parent::None, 0, {},
         [](DialogsTest&) { EXPECT_EQ(MainMenuStack().Pages().size(), 1u); }},
    };
    // Only the addresses of these two matter: they are cast to queue entries and compared as
    // pointers, so nothing reached by a row may dereference them. They stand outside the loop to
    // outlive each row's pages.
    int pending[2];
    for (const Press& press : presses) {
        SCOPED_TRACE(press.name);
        // Both stacks are emptied for each row, since a page left by the row before would change
        // which page is on top. Settle then lets the remaining messages run before the new state
        // is set.
        MainMenuStack().Clear();
        SingMenuStack().Clear();
        Settle();
        // The state must be in place before Open, because a menu can depend on it: the advanced
        // page is expected to have button 103 disabled with play state 1.
        PlayState() = press.playState;
        Queue().kind = press.queueKind;
        Queue().recordings.clear();
        Queue().pending = {reinterpret_cast<CBaseMisson*>(&pending[0]), reinterpret_cast<CBaseMisson*>(&pending[1])};
        App().m_bLoggedIn = press.loggedIn ? 1 : 0;
        Made().clear();
        CListBase* menu = Open(press.menu);
        ASSERT_NE(menu, nullptr);
        Settle();
        // Opening the menu can itself send messages to the main dialog. Clearing after Settle
        // leaves only what the click causes.
        Main().posts.clear();

        ClickControl(menu->GetSafeHwnd(), press.button);
        Settle();

        // The stack looked at need not be the one that held the menu: "sing: songs" clicks on the
        // sing menu and expects the main menu on the main stack.
        const MultiDlgList& stack = press.stack == kMain ? MainMenuStack() : SingMenuStack();
        ASSERT_NE(stack.Top(), nullptr);
        EXPECT_EQ(dialogs_test::NameOf(stack.Top()), press.top);
        if (press.parent != Parent::None) {
            ASSERT_FALSE(Made().empty());
            // The menu is compared by address only. The casts bring both arms of the conditional
            // to kvwin::Wnd*, the type they are compared as.
            EXPECT_EQ(Made().back().request.parent,
                      press.parent == Parent::Menu ? static_cast<kvwin::Wnd*>(menu) : static_cast<kvwin::Wnd*>(&Main()));
        }
        EXPECT_EQ(g_menuState, press.state);
        std::vector<TestMainDialog::Post> posts;
        // Messages about the menu button accompany pages being shown and hidden. They are left out
        // here so that the rows list only what the button itself asks for.
        for (const auto& post : Main().posts) {
            if (post.message != UM_SHOW_MENU_BUTTONS) posts.push_back(post);
        }
        EXPECT_EQ(posts, press.posts);
        if (press.more) press.more(*this);
    }
}

}  // namespace
