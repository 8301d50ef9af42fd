// The keyboard focus of the list pages as plain rules, so each page's table can be read
// and tested as data. The song list counts rows 0 to 11, 12 for its page buttons and 13
// for the bottom buttons; the singer and queue pages use a grid of six rows and two
// columns with row 6 for the page buttons and row 7 for the bottom buttons.
#pragma once

#include <functional>

#include "kvwin/types.h"

namespace selection {

// The song list's focus: the row or button row, the column within a button row, and the
// control that takes the keyboard focus (300 holds the rows' focus).
struct SongListFocus {
    int focus = 12;
    int column = 0;
    int control = 0;   // 0: the keyboard focus stays
    bool operator==(const SongListFocus&) const = default;
};

// One arrow key on a song list of the given rows (0 to 12) and page count; the focus as
// it was in, the focus after out. Keys other than the arrows change nothing.
SongListFocus MoveSongListFocus(int rows, int pages, const SongListFocus& from, UINT key);
// The bottom button (303, 304, 305) of a column of row 13.
int BottomButton(int column);

// A cell of the singer and queue grids.
struct GridCell {
    int row = 0;
    int column = 0;
    bool operator==(const GridCell&) const = default;
};
inline constexpr int kGridRows = 6;
inline constexpr int kPageButtonRow = 6;
inline constexpr int kBottomButtonRow = 7;

// Row 0 to 5 and column 0 to 1 of an item below the filled count; never a negative cell.
bool IsGridCellFilled(int filled, int row, int column);
// One arrow key on the grid with the filled items of the page; the page button row is
// taken only while the page buttons show.
GridCell MoveGridFocus(int filled, bool pageButtons, GridCell from, UINT key);
// The cell a page shows its focus on after a slide: the focused cell when filled (or a
// button row), else the last filled cell, else the back button.
GridCell SettleGridFocus(int filled, GridCell focus);

}  // namespace selection
