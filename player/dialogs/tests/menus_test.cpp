// The page stacks and the rules that switch the menus, as sequences of operations and
// what they leave: each stack top to bottom, the menu state and the one before, the page
// with the focus, the windows on screen and what the main dialog was told about its menu
// button (SW_HIDE 0 when a stack shows its top, SW_SHOW 5 when a menu page goes).
#include <gtest/gtest.h>

#include <sstream>

#include "dialogs/menus.h"
#include "dialogs/multi_dlg_list.h"
#include "player/main_dialog_messages.h"
#include "player/neighbours/neighbours.h"
#include "support/dialogs_fixture.h"

namespace {

using dialogs_test::DialogsTest;
using Names = std::vector<std::wstring>;

// One row: the player's state, the operations to run from empty stacks, and everything they must
// leave behind.
struct Sequence {
    const char* name;
    int playState;
    int queueKind;
    // Words that Run understands, carried out in order. An unknown word fails the test but does
    // not stop the sequence.
    std::vector<std::string> operations;
    Names mainStack;
    Names singStack;
    int state;
    // The menu state before the last change, starting from 0 in each row. Toggling from the sing
    // menu, for example, leaves state 0 with 1 here.
    int previousState;
    // An empty name demands that no window has the focus. A "?" in a row switches the check off,
    // for when the focus handle is left on a window that is gone.
    std::wstring focus;              // the page whose window has the focus, or none
    Names visible;
    // In order of arrival. Opening the main menu gives 0; opening a page over it adds 5 for the
    // menu that goes and 0 for the new top, so the list reads 0, 5, 0.
    std::vector<WPARAM> menuButtonPosts;
    std::vector<bool> visibleAnswers;   // what IsMenuPageVisible answered, in order
};

const std::wstring kMainMenuName = L"MainMenu";
const std::wstring kSingMenuName = L"CMenuSingCtrlDlgC";
const std::wstring kRecordingMenuName = L"CMenuSingCtrlDlgD";
const std::wstring kClassifyName = L"CSongClassifyPage";

class MenuSequences : public DialogsTest {
protected:
    // Turns each word into one call on the menus or the stacks. Only "visible?" yields an answer,
    // so the result has one entry for each time it occurs, and is empty for most rows.
    std::vector<bool> Run(const std::vector<std::string>& operations) {
        std::vector<bool> answers;
        player::Menus& menus = player::TheMenus();
        for (const std::string& operation : operations) {
            // Several words assume what earlier ones left: the pushes of the main menu and "main
            // top window gone" take a page from the main stack without checking, so "main" has to
            // come before them.
            if (operation == "main") ShowMainMenu();
            else if (operation == "sing") ShowSingMenu();
            else if (operation == "for play state") ShowMenuForPlayState();
            else if (operation == "toggle") ToggleMenus();
            else if (operation == "hide") HideMenus();
            else if (operation == "visible?") answers.push_back(IsMenuPageVisible());
            else if (operation == "push null") MainMenuStack().Push(nullptr);
            else if (operation == "push the main menu again") MainMenuStack().Push(MainMenuStack().Pages().back());
            else if (operation == "push the main menu on the sing stack") SingMenuStack().Push(MainMenuStack().Top());
            else if (operation == "recording menu") menus.PushSingMenuPage(menus.NewSingMenuPage(true));
            else if (operation == "open classify") {
                // The page is made with the main dialog as parent, and OpenPage is given the same
                // dialog along with the stack and the state to go to.
                player::PageRequest request;
                request.parent = &Main();
                request.windowName = kClassifyName;
                menus.OpenPage(player::MakePage(kClassifyName, request), 153, &Main(), player::kMainMenuStack,
                               player::kMenuStateMain);
            } else if (operation == "main top window gone") MainMenuStack().Top()->DestroyWindow();
            else ADD_FAILURE() << "unknown operation " << operation;
        }
        return answers;
    }
    // Looks for the page that owns g_hFocusPage in both stacks. A handle that belongs to none of
    // their pages gives "?", so a stale handle is told apart from no focus at all.
    static std::wstring FocusName() {
        for (MultiDlgList* stack : {&MainMenuStack(), &SingMenuStack()}) {
            for (const CListBase* page : stack->Pages()) {
                // The null test matters: a page without a window has a null handle too and would
                // otherwise match when nothing has the focus.
                if (g_hFocusPage != nullptr && page->GetSafeHwnd() == g_hFocusPage) return dialogs_test::NameOf(page);
            }
        }
        return g_hFocusPage == nullptr ? L"" : L"?";
    }
};

TEST_F(MenuSequences, LeaveTheStacksStateFocusAndWindowsAsTheRulesSay) {
    // Compare the rows with a song playing: "for play state" keeps the main menu on its stack,
    // hidden, while "toggle" empties that stack. Likewise "main" keeps a main menu that is on top
    // but replaces the whole stack when another page covers it.
    const Sequence sequences[] = {
        {"the main menu opens", 3, -1, {"main"}, {kMainMenuName}, {}, 0, 0, kMainMenuName, {kMainMenuName}, {0}, {}},
        {"a null page changes nothing", 3, -1, {"main", "push null"}, {kMainMenuName}, {}, 0, 0, kMainMenuName, {kMainMenuName}, {0}, {}},
        {"a page pushed again moves to the top, held once", 3, -1, {"main", "open classify", "push the main menu again"},
         {kMainMenuName, kClassifyName}, {}, 0, 0, kMainMenuName, {kMainMenuName}, {0, 5, 0, 0}, {}},
        {"a page pushed on the other stack leaves the first", 3, -1, {"main", "push the main menu on the sing stack"},
         {}, {kMainMenuName}, 0, 0, kMainMenuName, {kMainMenuName}, {0, 0}, {}},
        {"the main menu on top is shown again, not made again", 3, -1, {"main", "hide", "main"},
         {kMainMenuName}, {}, 0, 0, kMainMenuName, {kMainMenuName}, {0, 5, 0}, {}},
        {"a page opened from the main menu hides it", 3, -1, {"main", "open classify"},
         {kClassifyName, kMainMenuName}, {}, 0, 0, kClassifyName, {kClassifyName}, {0, 5, 0}, {}},
        {"the main menu asked for under a page replaces the whole stack", 3, -1, {"main", "open classify", "main"},
         {kMainMenuName}, {}, 0, 0, kMainMenuName, {kMainMenuName}, {0, 5, 0, 0}, {}},
        {"the sing menu replaces the recording's", 1, 1, {"recording menu", "sing"},
         {}, {kSingMenuName}, 1, 1, kSingMenuName, {kSingMenuName}, {0}, {}},
        {"while a song plays the sing menu is made, the main menu hidden", 1, 0, {"main", "for play state"},
         {kMainMenuName}, {kSingMenuName}, 1, 0, kSingMenuName, {kSingMenuName}, {0, 5, 0}, {}},
        {"while nothing plays a new main menu", 3, -1, {"main", "open classify", "for play state"},
         {kMainMenuName}, {}, 0, 0, kMainMenuName, {kMainMenuName}, {0, 5, 0, 0}, {}},
        {"toggling from the main menu gives the recording's sing menu while recording", 1, 1, {"main", "toggle"},
         {}, {kRecordingMenuName}, 1, 0, kRecordingMenuName, {kRecordingMenuName}, {0, 5, 0}, {}},
        {"toggling from the main menu gives the sing menu", 1, 0, {"main", "toggle"},
         {}, {kSingMenuName}, 1, 0, kSingMenuName, {kSingMenuName}, {0, 5, 0}, {}},
        {"toggling from the sing menu gives the main menu", 1, 0, {"sing", "toggle"},
         {kMainMenuName}, {}, 0, 1, kMainMenuName, {kMainMenuName}, {0, 0}, {}},
        {"hiding the menus hides both tops", 3, -1, {"main", "hide", "visible?"},
         {kMainMenuName}, {}, 2, 0, L"", {}, {0, 5}, {false}},
        {"a top whose window is gone is popped and not visible", 3, -1, {"main", "main top window gone", "visible?"},
         {}, {}, 0, 0, L"?", {}, {0}, {false}},
        {"the other stack's visible top still counts", 1, 0, {"main", "sing", "main top window gone", "visible?"},
         {}, {kSingMenuName}, 1, 1, kSingMenuName, {kSingMenuName}, {0, 5, 0}, {true}},
    };
    for (const Sequence& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        // Stacks, states and focus are shared by the whole program and outlast a row. The states
        // are reset after the stacks are cleared, so that nothing clearing does to them reaches
        // the next sequence.
        MainMenuStack().Clear();
        SingMenuStack().Clear();
        g_menuState = g_prevMenuState = player::kMenuStateMain;
        g_hFocusPage = nullptr;
        // Messages left over from clearing the last row's pages must arrive before the record is
        // emptied, or they would count as this row's.
        Settle();
        Main().posts.clear();
        // Set before the operations run, since "for play state" and "toggle" choose their menu by
        // these two: toggling from the main menu with queue kind 1 gives the recording's menu,
        // with 0 the ordinary one.
        PlayState() = sequence.playState;
        Queue().kind = sequence.queueKind;

        const std::vector<bool> answers = Run(sequence.operations);
        // Focus and visible windows are taken straight after the operations, before Settle handles
        // further messages. The stacks, states and posts are read after it.
        const std::wstring focus = FocusName();
        const Names visible = VisiblePages();
        Settle();

        EXPECT_EQ(StackNames(0), sequence.mainStack);
        EXPECT_EQ(StackNames(1), sequence.singStack);
        EXPECT_EQ(g_menuState, sequence.state);
        EXPECT_EQ(g_prevMenuState, sequence.previousState);
        // The test is on the row's expected name, not on the one found: a "?" found where a row
        // names a page still fails.
        if (sequence.focus != L"?") {
            EXPECT_EQ(focus, sequence.focus);
        }
        EXPECT_EQ(visible, sequence.visible);
        std::vector<WPARAM> posts;
        for (const auto& post : Main().posts) {
            // Other messages to the main dialog are ignored here; the rows are only about the menu
            // button.
            if (post.message == UM_SHOW_MENU_BUTTONS) posts.push_back(post.wParam);
        }
        EXPECT_EQ(posts, sequence.menuButtonPosts);
        EXPECT_EQ(answers, sequence.visibleAnswers);
    }
}

}  // namespace
