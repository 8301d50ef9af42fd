// A dialog's keyboard focus grid: its focusable controls in rows as they stand on screen,
// so that arrow keys move the focus the way the controls are laid out, wrapping at the
// edges and passing over empty cells.
#pragma once

#include <string>
#include <vector>

class CFocusManage {
public:
    enum Direction { kLeft = 0, kUp = 1, kRight = 2, kDown = 3 };   // arrow key - VK_LEFT

    struct Cell {
        int id = 0;   // 0: empty
        int rect[4] = {0, 0, 0, 0};
        std::wstring name;
    };

    virtual ~CFocusManage() = default;

    // Grows the grid to hold the cell (new rows and cells empty) and puts the id there.
    void SetCell(unsigned row, unsigned column, int id);
    // Makes the first cell holding the id (row by row) current; unchanged when none does.
    int SetFocusId(int id);
    // The current cell's id; the default id when it lies outside the grid or is empty.
    int GetFocusId() const;
    // Steps the current cell in the direction (wrapping, passing over empty cells and rows
    // too short for the column) and returns its id. A move that finds no filled cell in its
    // row or column leaves the current cell as it was and returns GetFocusId().
    int Move(int direction);

    void SetDefaultId(int id) { m_defaultId = id; }
    int GetDefaultId() const { return m_defaultId; }
    unsigned CurrentRow() const { return m_row; }
    unsigned CurrentColumn() const { return m_column; }

private:
    bool Filled(std::size_t row, std::size_t column) const;

    std::vector<std::vector<Cell>> m_rows;
    unsigned m_row = 0;
    unsigned m_column = 0;
    int m_defaultId = -1;
};
