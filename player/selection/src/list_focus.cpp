#include "selection/list_focus.h"

#include "kvwin/keys.h"
#include "selection/selection_common.h"

namespace selection {

namespace {

constexpr int kPageRow = 12;
constexpr int kBottomRow = 13;

SongListFocus Row(int row, int column) { return {row, column, kRowHolder}; }

// Up from the page-button row: to the lowest row of the column's side.
SongListFocus UpIntoRows(int rows, int column) {
    int target = column == 0 ? 10 : 11;
    while (target >= rows && target >= 0) target -= 2;
    if (target < 0) target = 0;
    return Row(target, column);
}

SongListFocus Down(int rows, int pages, const SongListFocus& from) {
    const int f = from.focus;
    if (f <= 9) {
        const int g = f + 2;
        if (g < rows) return Row(g, from.column);
        if (g % 2 == 0) return pages > 1 ? SongListFocus{kPageRow, 0, kPrevButton} : SongListFocus{kBottomRow, 0, kBackButton};
        return pages > 1 ? SongListFocus{kPageRow, 1, kNextButton} : SongListFocus{kBottomRow, 2, kCloseButton};
    }
    if (f == 10) return pages > 1 ? SongListFocus{kPageRow, 0, kPrevButton} : SongListFocus{kBottomRow, 0, kBackButton};
    if (f == 11) return pages > 1 ? SongListFocus{kPageRow, 1, kNextButton} : SongListFocus{kBottomRow, 1, kMainMenuButton};
    if (f == kPageRow) return from.column == 0 ? SongListFocus{kBottomRow, 0, kBackButton} : SongListFocus{kBottomRow, 2, kCloseButton};
    int target = from.column == 0 ? 0 : 1;
    int column = from.column == 0 ? 0 : 1;
    if (target >= rows) {
        target = 0;
        column = 0;
    }
    return Row(target, column);
}

SongListFocus Up(int rows, int pages, const SongListFocus& from) {
    const int f = from.focus;
    if (f == 0) return {kBottomRow, 0, kBackButton};
    if (f == 1) return {kBottomRow, 2, kCloseButton};
    if (f <= 11) return Row(f - 2, from.column);
    if (f == kPageRow) return UpIntoRows(rows, from.column);
    if (pages > 1) return from.column == 0 ? SongListFocus{kPageRow, 0, kPrevButton} : SongListFocus{kPageRow, 1, kNextButton};
    return UpIntoRows(rows, from.column == 0 ? 0 : 1);
}

SongListFocus Sideways(int rows, const SongListFocus& from, bool left) {
    const int f = from.focus;
    if (f <= 11) {
        if (f % 2 == 1) return Row(f - 1, 0);
        return f + 1 < rows ? Row(f + 1, 1) : Row(f, 0);
    }
    if (f == kPageRow) return from.column == 0 ? SongListFocus{kPageRow, 1, kNextButton} : SongListFocus{kPageRow, 0, kPrevButton};
    int column = left ? (from.column == 0 ? 2 : from.column - 1) : (from.column == 2 ? 0 : from.column + 1);
    return {kBottomRow, column, BottomButton(column)};
}

}  // namespace

int BottomButton(int column) { return kBackButton + (column < 0 ? 0 : column > 2 ? 2 : column); }

SongListFocus MoveSongListFocus(int rows, int pages, const SongListFocus& from, UINT key) {
    switch (key) {
    case VK_DOWN:
        if (rows == 0) return from;
        return Down(rows, pages, from);
    case VK_UP:
        if (rows == 0) return from;
        return Up(rows, pages, from);
    case VK_LEFT:
        return Sideways(rows, from, true);
    case VK_RIGHT:
        return Sideways(rows, from, false);
    default:
        return from;
    }
}

bool IsGridCellFilled(int filled, int row, int column) {
    return row >= 0 && column >= 0 && row < kGridRows && column < 2 && row * 2 + column < filled;
}

GridCell MoveGridFocus(int filled, bool pageButtons, GridCell from, UINT key) {
    int row = from.row;
    int column = from.column;
    auto lastColumn = [](int r) { return r == kBottomButtonRow ? 2 : 1; };
    switch (key) {
    case VK_LEFT:
    case VK_RIGHT: {
        const int step = key == VK_LEFT ? -1 : 1;
        for (int tries = 0; tries < 3; ++tries) {
            column += step;
            if (column < 0) column = lastColumn(row);
            if (column > lastColumn(row)) column = 0;
            if (row >= kGridRows || IsGridCellFilled(filled, row, column)) break;
        }
        if (row < kGridRows && !IsGridCellFilled(filled, row, column)) column = from.column;
        return {row, column};
    }
    case VK_UP:
        for (;;) {
            row -= 1;
            if (row < 0) {
                if (column == 1) column = 2;
                return {kBottomButtonRow, column};
            }
            if (row == kPageButtonRow) {
                if (pageButtons) return {row, column};
                continue;
            }
            if (column == 2) column = 1;
            if (IsGridCellFilled(filled, row, column)) return {row, column};
        }
    case VK_DOWN:
        for (;;) {
            row += 1;
            if (row > kBottomButtonRow) {
                row = 0;
                if (column == 2) column = 1;
            }
            if (row == kPageButtonRow) {
                if (pageButtons) return {row, column};
                continue;
            }
            if (row == kBottomButtonRow) {
                if (column == 1) column = 2;
                return {row, column};
            }
            if (IsGridCellFilled(filled, row, column)) return {row, column};
        }
    default:
        return from;
    }
}

GridCell SettleGridFocus(int filled, GridCell focus) {
    if (focus.row >= kGridRows || IsGridCellFilled(filled, focus.row, focus.column)) return focus;
    const int shown = filled > kRowsPerPage ? kRowsPerPage : filled;
    if (shown <= 0) return {kBottomButtonRow, 0};
    return {(shown - 1) / 2, (shown - 1) % 2};
}

}  // namespace selection
