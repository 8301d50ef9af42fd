// The focus tables of the song list and of the singer and queue grids, as data: rows on
// the page, page count, focus and key in; focus and the control that takes the keyboard
// focus out.
#include <gtest/gtest.h>

#include "kvwin/keys.h"
#include "selection/list_focus.h"

namespace {

using selection::GridCell;
using selection::MoveGridFocus;
using selection::MoveSongListFocus;
using selection::SettleGridFocus;
using selection::SongListFocus;

TEST(SongListFocusTable, ArrowsMoveOverRowsPageButtonsAndBottomButtons) {
    struct Case {
        int rows, pages;
        SongListFocus from;
        UINT key;
        SongListFocus to;
    };
    const Case cases[] = {
        // Down and Up on an empty list do nothing, wherever the focus is.
        {0, 1, {13, 0, 303}, VK_DOWN, {13, 0, 303}},
        {0, 3, {12, 1, 301}, VK_UP, {12, 1, 301}},
        // Down through the rows, then out of the bottom by column and page count.
        {12, 2, {0, 0, 300}, VK_DOWN, {2, 0, 300}},
        {12, 2, {10, 0, 300}, VK_DOWN, {12, 0, 302}},
        {12, 2, {11, 1, 300}, VK_DOWN, {12, 1, 301}},
        {12, 1, {10, 0, 300}, VK_DOWN, {13, 0, 303}},
        {12, 1, {11, 1, 300}, VK_DOWN, {13, 1, 304}},
        {10, 1, {9, 1, 300}, VK_DOWN, {13, 2, 305}},   // row 9 past the last row: 305
        {10, 3, {9, 1, 300}, VK_DOWN, {12, 1, 301}},
        {5, 1, {4, 0, 300}, VK_DOWN, {13, 0, 303}},
        {12, 2, {12, 0, 302}, VK_DOWN, {13, 0, 303}},
        {12, 2, {12, 1, 301}, VK_DOWN, {13, 2, 305}},
        {12, 2, {13, 0, 303}, VK_DOWN, {0, 0, 300}},
        {12, 2, {13, 2, 305}, VK_DOWN, {1, 1, 300}},
        {1, 1, {13, 2, 305}, VK_DOWN, {0, 0, 300}},   // no row 1: row 0
        // Up.
        {12, 2, {0, 0, 300}, VK_UP, {13, 0, 303}},
        {12, 2, {1, 1, 300}, VK_UP, {13, 2, 305}},
        {12, 2, {7, 1, 300}, VK_UP, {5, 1, 300}},
        {7, 2, {12, 1, 301}, VK_UP, {5, 1, 300}},     // the lowest right row there is
        {7, 2, {12, 0, 302}, VK_UP, {6, 0, 300}},
        {12, 2, {13, 2, 305}, VK_UP, {12, 1, 301}},
        {12, 2, {13, 0, 303}, VK_UP, {12, 0, 302}},
        {3, 1, {13, 1, 304}, VK_UP, {1, 1, 300}},
        {3, 1, {13, 0, 303}, VK_UP, {2, 0, 300}},
        // Left and Right.
        {12, 1, {5, 1, 300}, VK_LEFT, {4, 0, 300}},
        {12, 1, {4, 0, 300}, VK_RIGHT, {5, 1, 300}},
        {5, 1, {4, 0, 300}, VK_RIGHT, {4, 0, 300}},   // no row to its right
        {12, 2, {12, 0, 302}, VK_RIGHT, {12, 1, 301}},
        {12, 2, {12, 1, 301}, VK_LEFT, {12, 0, 302}},
        {12, 2, {13, 0, 303}, VK_LEFT, {13, 2, 305}},
        {12, 2, {13, 2, 305}, VK_RIGHT, {13, 0, 303}},
        {12, 2, {13, 1, 304}, VK_RIGHT, {13, 2, 305}},
        // Other keys move nothing.
        {12, 2, {3, 1, 300}, VK_HOME, {3, 1, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rows " << c.rows << " pages " << c.pages << " focus " << c.from.focus
                                        << "/" << c.from.column << " key " << c.key);
        const SongListFocus to = MoveSongListFocus(c.rows, c.pages, c.from, c.key);
        EXPECT_EQ(to.focus, c.to.focus);
        EXPECT_EQ(to.column, c.to.column);
        EXPECT_EQ(to.control, c.to.control);
    }
}

TEST(GridFocusTable, ArrowsSkipEmptyCellsAndTheHiddenPageButtons) {
    struct Case {
        int filled;
        bool pageButtons;
        GridCell from;
        UINT key;
        GridCell to;
    };
    const Case cases[] = {
        {12, false, {0, 0}, VK_UP, {7, 0}},     // one page: above row 0 is the bottom row
        {12, false, {0, 1}, VK_UP, {7, 2}},     // where column 1 becomes 2
        {12, true, {0, 1}, VK_UP, {7, 2}},
        {12, false, {5, 0}, VK_DOWN, {7, 0}},   // row 6 skipped while its buttons hide
        {12, true, {5, 0}, VK_DOWN, {6, 0}},
        {12, true, {6, 1}, VK_DOWN, {7, 2}},
        {12, true, {7, 2}, VK_DOWN, {0, 1}},
        {12, true, {7, 2}, VK_UP, {6, 2}},
        {12, true, {6, 2}, VK_UP, {5, 1}},
        {5, false, {2, 0}, VK_RIGHT, {2, 0}},   // the fifth singer: no right neighbour
        {5, false, {1, 1}, VK_DOWN, {7, 2}},    // passes the empty cell of row 2
        {5, true, {1, 1}, VK_DOWN, {6, 1}},
        {5, false, {1, 1}, VK_LEFT, {1, 0}},
        {0, false, {7, 0}, VK_DOWN, {7, 0}},    // nothing filled: round to the bottom row again
        {12, false, {7, 0}, VK_LEFT, {7, 2}},
        {12, false, {7, 2}, VK_RIGHT, {7, 0}},
        {12, true, {6, 0}, VK_LEFT, {6, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "filled " << c.filled << " from " << c.from.row << "/" << c.from.column
                                        << " key " << c.key);
        const GridCell to = MoveGridFocus(c.filled, c.pageButtons, c.from, c.key);
        EXPECT_EQ(to.row, c.to.row);
        EXPECT_EQ(to.column, c.to.column);
    }
}

TEST(GridFocusTable, AfterASlideTheFocusSettlesOnTheLastFilledCellOrTheBackButton) {
    EXPECT_FALSE(selection::IsGridCellFilled(5, -1, 1));   // item -1 would count as filled
    EXPECT_FALSE(selection::IsGridCellFilled(5, 0, -1));
    EXPECT_EQ(SettleGridFocus(5, {4, 1}), (GridCell{2, 0}));   // the fifth: row 2, column 0
    EXPECT_EQ(SettleGridFocus(1, {3, 0}), (GridCell{0, 0}));
    EXPECT_EQ(SettleGridFocus(0, {0, 0}), (GridCell{7, 0}));   // an empty page: the back button
    EXPECT_EQ(SettleGridFocus(12, {5, 1}), (GridCell{5, 1}));  // a full page keeps its focus
    EXPECT_EQ(SettleGridFocus(3, {6, 1}), (GridCell{6, 1}));   // button rows stay
}

}  // namespace
