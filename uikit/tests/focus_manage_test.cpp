/*
 * Checks CFocusManage, a grid of control ids in which the arrow keys move the current cell. The
 * first test fills a grid from a table of layouts and plays a chain of moves on each; the second
 * covers grids with no usable cell, where the default id is the answer.
 */
#include "uikit/focus_manage.h"

#include <gtest/gtest.h>

#include <vector>

#include "kvwin/keys.h"

namespace {

// Dialogs move the grid by the arrow key's code minus VK_LEFT.
constexpr int L = VK_LEFT - VK_LEFT;
// Left, up, right and down have consecutive key codes, so the differences are 0 to 3; the
// static_assert ties them to the grid's own direction constants.
constexpr int U = VK_UP - VK_LEFT;
constexpr int R = VK_RIGHT - VK_LEFT;
constexpr int D = VK_DOWN - VK_LEFT;
static_assert(L == CFocusManage::kLeft && U == CFocusManage::kUp && R == CFocusManage::kRight && D == CFocusManage::kDown);

// The moves of one layout are played in turn on the same grid, each from the cell the last one
// reached.
struct Layout {
    const char* name;
    std::vector<std::vector<int>> rows;   // 0: an empty cell
    int start;                            // id made current first (0: none)
    std::vector<std::pair<int, int>> moves;   // direction, expected id
};

TEST(FocusGrid, ArrowKeysMoveAsTheControlsAreLaidOut) {
    const Layout layouts[] = {
        {"one row wraps both ways", {{1, 2, 3}}, 3, {{R, 1}, {L, 3}, {L, 2}, {U, 2}, {D, 2}}},
        {"a short row is passed over", {{1, 2, 3, 4}, {5, 6}}, 4, {{D, 4}, {U, 4}, {L, 3}, {D, 3}, {L, 2}, {D, 6}, {R, 5}}},
        {"empty cells are jumped over", {{7, 0, 9}, {0, 0, 0}, {0, 8, 0}}, 7, {{R, 9}, {R, 7}, {L, 9}, {D, 9}, {U, 9}}},
        {"a column of empty cells", {{1, 0}, {2, 0}}, 2, {{D, 1}, {U, 2}, {R, 2}}},
        {"an id twice: the first cell", {{5, 6}, {6, 5}}, 6, {{D, 5}, {R, 6}}},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        CFocusManage grid;
        for (unsigned row = 0; row < layout.rows.size(); ++row) {
            for (unsigned column = 0; column < layout.rows[row].size(); ++column) {
                grid.SetCell(row, column, layout.rows[row][column]);
            }
        }
        if (layout.start != 0) {
            EXPECT_EQ(grid.SetFocusId(layout.start), layout.start);
        }
        for (std::size_t i = 0; i < layout.moves.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "move " << i);
            // In the short row layout, down from 4 finds no cell in column 3 of the second row and
            // comes back to 4. After two steps left, down from 2 reaches 6, and right from there
            // wraps to 5.
            EXPECT_EQ(grid.Move(layout.moves[i].first), layout.moves[i].second);
            EXPECT_EQ(grid.GetFocusId(), layout.moves[i].second);
        }
    }
}

TEST(FocusGrid, AnEmptyOrUnfilledGridGivesTheDefaultIdAndNeverHangs) {
    CFocusManage grid;
    grid.SetDefaultId(101);
    EXPECT_EQ(grid.GetFocusId(), 101);
    // 4 and -1 are no directions at all; they too must return the default id.
    for (int direction : {L, U, R, D, 4, -1}) EXPECT_EQ(grid.Move(direction), 101);
    grid.SetCell(2, 3, 0);   // grows the grid with empty cells only
    for (int direction : {L, U, R, D}) EXPECT_EQ(grid.Move(direction), 101);
    // SetFocusId returns the id it was given even when no cell holds it, so the return value does
    // not show whether the focus moved.
    EXPECT_EQ(grid.SetFocusId(55), 55);   // held nowhere: nothing changes
    EXPECT_EQ(grid.CurrentRow(), 0u);
    grid.SetCell(2, 3, 44);
    // The current cell is still row 0, column 0, while 44 sits in column 3, so moving down never
    // meets it.
    EXPECT_EQ(grid.Move(D), 101);   // column 0 holds nothing
    grid.SetFocusId(44);
    EXPECT_EQ(grid.GetFocusId(), 44);
    EXPECT_EQ(grid.Move(L), 44);   // alone in its row: back to itself
}

}  // namespace
