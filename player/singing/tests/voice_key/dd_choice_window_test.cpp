// The key choice offscreen: its rows from the member's keys, the arrows' wrap, a click,
// and the three seconds that close it with the row chosen so far.
#include "singing/dd_choice.h"

#include <gtest/gtest.h>

#include "kvwin/keys.h"
#include "kvwin/styles.h"
#include "support/kvwin_test_support.h"
#include "support/singing_window_fixture.h"

namespace {

// The window's layout as the fixture defines it before a choice is created; the list of rows has
// to fit in the STRING area.
const char* const kChoiceWindow = R"(<CDDChoice>
    <BACKGROUND LEFT="0" TOP="0" WIDTH="640" HEIGHT="400"/>
    <STRING RESID="5000" LEFT="48" TOP="96" WIDTH="480" HEIGHT="272" BISSHOW="0"/>
  </CDDChoice>)";

class KeyChoice : public singing::test::SingingWindowTest {
protected:
    void SetUp() override {
        SingingWindowTest::SetUp();
        Define(kChoiceWindow);
    }
    // Row 0 is the song's own key and the members' keys follow in ascending order, so {2, 5, 9}
    // gives four rows, with entry 5 in row 2.
    std::unique_ptr<CDDChoice> Open(std::initializer_list<int> memberKeys) {
        ToneState tone;
        // Entries count from 1 and keyRows from 0: entry 5 marks keyRows[4].
        for (int entry : memberKeys) tone.keyRows[entry - 1] = 2;
        auto choice = std::make_unique<CDDChoice>(m_main.get(), tone);
        EXPECT_TRUE(choice->Create(CDDChoice::IDD, m_main.get()));
        choice->ShowWindow(SW_SHOW);
        uikit::test::Settle(20);
        return choice;
    }
    // Hands the key straight to PreTranslateMessage, past the message queue, so the row has
    // changed when this returns and the window needs no focus.
    static void Key(CDDChoice& choice, UINT key) {
        MSG message{choice.GetSafeHwnd(), WM_KEYDOWN, key, 0, 0, {}};
        choice.PreTranslateMessage(&message);
    }
};

TEST_F(KeyChoice, OffersTheSongsKeyAndEachMembersKeyAndWrapsRound) {
    auto choice = Open({1});
    ASSERT_EQ(choice->RowCount(), 2);
    EXPECT_EQ(choice->ChoiceValue(1), 1);
    EXPECT_EQ(choice->RowRects().size(), 2u);
    Key(*choice, VK_DOWN);
    EXPECT_EQ(choice->SelectedRow(), 1);
    Key(*choice, VK_DOWN);
    EXPECT_EQ(choice->SelectedRow(), 0) << "Down from the last row is the song's own key";
    Key(*choice, VK_UP);
    EXPECT_EQ(choice->SelectedRow(), 1);

    auto many = Open({2, 5, 9});
    ASSERT_EQ(many->RowCount(), 4);
    EXPECT_EQ(many->ChoiceValue(2), 5);
    EXPECT_EQ(many->ChoiceValue(3), 9);
}

TEST_F(KeyChoice, AClickChoosesARowAndCloses) {
    auto choice = Open({1, 2});
    // RowRects also counts the song's key as row 0, so index 2 is the second member's key. The
    // click lands 5 pixels inside its corner.
    const RECT row = choice->RowRects()[2];
    choice->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(row.left + 5, row.top + 5));
    EXPECT_EQ(choice->SelectedRow(), 2);
    EXPECT_FALSE(choice->IsWindowVisible());
}

TEST_F(KeyChoice, ClosesWithTheRowChosenWhenItsTimerRunsOut) {
    auto choice = Open({1});
    Key(*choice, VK_DOWN);
    // Sending the timer message by hand tests the close without the wait; the idle window below
    // tests the real timer.
    choice->SendMessage(WM_TIMER, CDDChoice::TIMER_CHOICE_TIMEOUT, 0);
    EXPECT_FALSE(choice->IsWindowVisible());
    EXPECT_EQ(choice->SelectedRow(), 1);
    // Left alone, the panel closes by itself three seconds after its last key.
    auto idle = Open({1});
    EXPECT_TRUE(idle->IsWindowVisible());
    // 6000 ms is only the upper limit, twice the panel's own time; the pump ends as soon as the
    // window hides.
    EXPECT_TRUE(kvwin::test::PumpUntil([&] { return !idle->IsWindowVisible(); }, 6000));
    EXPECT_EQ(idle->SelectedRow(), 0);
}

}  // namespace
