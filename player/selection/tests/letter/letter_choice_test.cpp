// The ring tone's letter choice: the arrow keys walk the nine cells round within their
// row or column, a digit (main keyboard or keypad) or a click picks and closes at once,
// and Backspace closes without a pick.
#include <gtest/gtest.h>

#include "kvwin/keys.h"
#include "kvwin/window_api.h"
#include "selection/letter/dlg_user_sel.h"
#include "support/rank_album_fixture.h"

namespace {

using rank_album_test::RankAlbumTest;

TEST(LetterCells, EveryArrowFromEveryCellStaysInItsRowOrColumn) {
    // Cells 1 to 9 from the top left; after Left, Right, Up and Down.
    const int expected[9][4] = {
        {3, 2, 7, 4}, {1, 3, 8, 5}, {2, 1, 9, 6},
        {6, 5, 1, 7}, {4, 6, 2, 8}, {5, 4, 3, 9},
        {9, 8, 4, 1}, {7, 9, 5, 2}, {8, 7, 6, 3},
    };
    const UINT arrows[4] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN};
    for (int cell = 1; cell <= 9; ++cell) {
        for (int arrow = 0; arrow < 4; ++arrow) {
            SCOPED_TRACE(testing::Message() << "cell " << cell << " arrow " << arrow);
            EXPECT_EQ(MoveLetterCell(cell, arrows[arrow]), expected[cell - 1][arrow]);
        }
    }
    EXPECT_EQ(MoveLetterCell(5, 'A'), 5);
}

TEST_F(RankAlbumTest, TheLetterChoiceClosesAtOnceWithThePick) {
    const struct {
        const char* name;
        int qtKey;            // 0: a click on the button instead
        Qt::KeyboardModifiers modifiers;
        int button;
        INT_PTR result;
        int choice;
    } picks[] = {
        {"5", Qt::Key_5, Qt::NoModifier, 0, IDOK, 4},
        {"keypad 5", Qt::Key_5, Qt::KeypadModifier, 0, IDOK, 4},
        {"1", Qt::Key_1, Qt::NoModifier, 0, IDOK, 0},
        {"keypad 9", Qt::Key_9, Qt::KeypadModifier, 0, IDOK, 8},
        {"click 107", 0, Qt::NoModifier, 107, IDOK, 6},
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier, 0, IDCANCEL, -1},
        {"0 picks nothing, then Backspace", Qt::Key_0, Qt::NoModifier, 0, IDCANCEL, -1},
    };
    for (const auto& pick : picks) {
        SCOPED_TRACE(pick.name);
        CDlgUserSel letters(&Main());
        letters.SetChoice(CDlgUserSel::kNoChoice);
        std::wstring title;
        Later([&] {
            title = letters.GetWindowText();
            if (pick.button != 0) {
                ClickControl(letters.GetSafeHwnd(), pick.button);
                return;
            }
            PressKeyWith(pick.qtKey, pick.modifiers);
            if (pick.qtKey == Qt::Key_0) PressKey(Qt::Key_Backspace);
        });
        EXPECT_EQ(letters.DoModal(), pick.result);
        EXPECT_EQ(letters.Choice(), pick.choice);
        EXPECT_EQ(title, L"DlgUserSel");
    }
}

TEST_F(RankAlbumTest, TheArrowsMoveTheFocusAndPPicksTheFocusedLetter) {
    CDlgUserSel letters(&Main());
    int focusedId = 0;
    Later([&] {
        PressKey(Qt::Key_Up);      // 1 -> 7
        PressKey(Qt::Key_Left);    // 7 -> 9
        focusedId = ::GetDlgCtrlID(::GetFocus());
        PressKey(Qt::Key_P);
    });
    EXPECT_EQ(letters.DoModal(), IDOK);
    EXPECT_EQ(focusedId, 109);
    EXPECT_EQ(letters.Choice(), 8);
}

}  // namespace
