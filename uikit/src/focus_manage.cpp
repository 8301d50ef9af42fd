/*
 * Keeps a grid of control ids, with rows of differing length, and moves a current cell through it
 * for keyboard focus. Id 0 marks an empty cell, which movement skips. It only answers with ids;
 * setting the real window focus is left to the caller.
 */
#include "uikit/focus_manage.h"

bool CFocusManage::Filled(std::size_t row, std::size_t column) const {
    return row < m_rows.size() && column < m_rows[row].size() && m_rows[row][column].id != 0;
}

void CFocusManage::SetCell(unsigned row, unsigned column, int id) {
    // The grid grows as needed and never shrinks: cell (2, 3) in an empty grid makes three rows,
    // the last with four cells. Widening before adding 1 avoids unsigned wrap.
    if (m_rows.size() <= row) m_rows.resize(std::size_t(row) + 1);
    std::vector<Cell>& cells = m_rows[row];
    if (cells.size() <= column) cells.resize(std::size_t(column) + 1);
    cells[column].id = id;
}

// The first match in row order becomes current. An unknown id leaves the current cell alone, yet
// is returned all the same.
int CFocusManage::SetFocusId(int id) {
    for (std::size_t row = 0; row < m_rows.size(); ++row) {
        for (std::size_t column = 0; column < m_rows[row].size(); ++column) {
            if (m_rows[row][column].id == id) {
                m_row = unsigned(row);
                m_column = unsigned(column);
                return id;
            }
        }
    }
    return id;
}

int CFocusManage::GetFocusId() const { return Filled(m_row, m_column) ? m_rows[m_row][m_column].id : m_defaultId; }

int CFocusManage::Move(int direction) {
    std::size_t row = m_row;
    std::size_t column = m_column;
    if (direction == kLeft || direction == kRight) {
        if (row >= m_rows.size() || m_rows[row].empty()) return GetFocusId();
        const std::size_t count = m_rows[row].size();
        // Every cell of the row is tried at most once, so a row of empty cells ends the search.
        for (std::size_t step = 0; step < count; ++step) {
            if (direction == kLeft) {
                // Wraps round the row: in a row of three, left from 0 goes to 2. A column beyond
                // this row's end also lands on the last cell.
                column = (column == 0 || column > count) ? count - 1 : column - 1;
            } else {
                column = column + 1 >= count ? 0 : column + 1;
            }
            if (Filled(row, column)) {
                m_column = unsigned(column);
                return m_rows[row][column].id;
            }
        }
        return GetFocusId();
    }
    if (direction == kUp || direction == kDown) {
        const std::size_t count = m_rows.size();
        if (count == 0) return GetFocusId();
        for (std::size_t step = 0; step < count; ++step) {
            if (direction == kUp) {
                row = (row == 0 || row > count) ? count - 1 : row - 1;
            } else {
                row = row + 1 >= count ? 0 : row + 1;
            }
            // The column stays fixed, so rows too short to have it are passed over like empty
            // cells.
            if (Filled(row, column)) {
                m_row = unsigned(row);
                return m_rows[row][column].id;
            }
        }
    }
    return GetFocusId();
}
