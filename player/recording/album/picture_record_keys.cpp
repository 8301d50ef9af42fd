// The photo album maker's keys: the focus walks the grid of ten cells, the list of eight
// rows and the two button rows, and Enter opens, chooses or removes.
#include "kvwin/keys.h"
#include "kvwin/window_api.h"
#include "picture_browser.h"
#include "recording/picture_record_dialog.h"

namespace {

constexpr int kGridNext = 101;
constexpr int kGridPrevious = 102;
constexpr int kListNext = 103;
constexpr int kListPrevious = 104;
constexpr int kSave = 105;
constexpr int kClose = 106;
// The moves below treat the grid as two rows of this width: cells 0 to 4 above, 5 to 9 below.
constexpr int kCellsInRow = 5;

}  // namespace

// Returning TRUE ends the message here. A key that OnKey claims does not go on to the control with
// the keyboard focus, and a mouse move sent to a child window while the pointer is over a button
// is dropped.
BOOL CPictureRecordDlg::PreTranslateMessage(MSG* message) {
    if (message->message == WM_MOUSEMOVE && message->hwnd != GetSafeHwnd() && OverButton(message->pt)) return TRUE;
    if (message->message == WM_KEYDOWN && OnKey(static_cast<UINT>(message->wParam))) return TRUE;
    return CListBase::PreTranslateMessage(message);
}

// True means the key is used up, even when nothing follows: Enter acts only while m_buttonRow is
// 0, and Escape and 0 are taken without an action.
bool CPictureRecordDlg::OnKey(UINT key) {
    switch (key) {
        case VK_RETURN:
            if (m_buttonRow == 0) Activate();
            return true;
        case VK_ESCAPE:
        case '0':
        case VK_NUMPAD0:
            return true;
        // Page Up and Page Down take the same path as a click on the grid's paging buttons, also
        // while the list has the focus.
        case VK_PRIOR:
            OnButtonClick(kGridPrevious);
            return true;
        case VK_NEXT:
            OnButtonClick(kGridNext);
            return true;
        case VK_LEFT:
        case VK_RIGHT:
            MoveLeftRight(key == VK_RIGHT);
            return true;
        case VK_UP:
            MoveUp();
            return true;
        case VK_DOWN:
            MoveDown();
            return true;
        default:
            return false;
    }
}

// Must run after the focus members have changed, because the new mark is read from them while the
// old one comes in as arguments. The list flag travels with the old index, since the same number
// names one rectangle in the grid and another in the list.
void CPictureRecordDlg::RepaintFocus(int oldFocus, bool oldList) {
    if (oldFocus >= 0) {
        const RECT old = oldList ? ListRowRect(oldFocus) : CellRect(oldFocus);
        RedrawRect(&old);
    }
    if (m_focus >= 0 && m_buttonRow == 0) {
        const RECT now = m_listFocus ? ListRowRect(m_focus) : CellRect(m_focus);
        RedrawRect(&now);
    }
}

void CPictureRecordDlg::FocusCell(int cell) {
    // Taken before the members change. Coming from a button row there is no mark to clear, so -1
    // makes RepaintFocus skip the old place.
    const int oldFocus = m_buttonRow == 0 ? m_focus : -1;
    const bool oldList = m_listFocus;
    m_previousFocus = m_focus;
    m_focus = cell;
    m_listFocus = false;
    m_buttonRow = 0;
    // Takes the keyboard focus back from a button that FocusButton may have given it to.
    SetFocus();
    RepaintFocus(oldFocus, oldList);
}

void CPictureRecordDlg::FocusListRow(int row) {
    const int oldFocus = m_buttonRow == 0 ? m_focus : -1;
    const bool oldList = m_listFocus;
    m_previousFocus = m_focus;
    m_focus = row;
    m_listFocus = true;
    m_buttonRow = 0;
    SetFocus();
    RepaintFocus(oldFocus, oldList);
}

// The grid's or the list's mark goes; the list's focus flag stays as the context the
// button rows return to.
void CPictureRecordDlg::FocusButton(int row, int id) {
    const int oldFocus = m_buttonRow == 0 ? m_focus : -1;
    m_previousFocus = m_focus;
    m_focus = -1;
    m_buttonRow = row;
    // Column 0 is the next or save button, column 1 the previous or close button; MoveLeftRight
    // flips between the two.
    m_buttonColumn = (id == kGridPrevious || id == kListPrevious || id == kClose) ? 1 : 0;
    if (kvwin::Wnd* button = GetDlgItem(id)) button->SetFocus();
    RepaintFocus(oldFocus, m_listFocus);
}

void CPictureRecordDlg::ReturnToList() {
    // The focus comes back to the lowest row in use: a full page gives row 7, three rows give row
    // 2 and an empty page row 0.
    const int rows = m_browser->RowsOnListPage();
    FocusListRow(rows >= recording::PictureBrowser::kRowsPerListPage ? 7 : std::max(0, rows - 1));
}

// Lands on the first cell of the lower row when the page has one: seven entries give cell 5, five
// or fewer give cell 0.
void CPictureRecordDlg::ReturnToGrid() { FocusCell(m_browser->EntriesOnPage() > kCellsInRow ? kCellsInRow : 0); }

void CPictureRecordDlg::ReturnFromButtons() {
    if (m_listFocus && m_browser->RowsOnListPage() > 0) ReturnToList();
    else ReturnToGrid();
}

void CPictureRecordDlg::MoveLeftRight(bool right) {
    // A button row holds two buttons, so Left and Right do the same thing here: each goes to the
    // other one.
    if (m_buttonRow == 1) {
        const bool list = m_listFocus;
        const int first = list ? kListNext : kGridNext;
        const int second = list ? kListPrevious : kGridPrevious;
        FocusButton(1, m_buttonColumn == 0 ? second : first);
        return;
    }
    if (m_buttonRow == 2) {
        FocusButton(2, m_buttonColumn == 0 ? kClose : kSave);
        return;
    }
    if (m_listFocus) {
        FocusCell(0);
        return;
    }
    const int entries = m_browser->EntriesOnPage();
    const int chosen = static_cast<int>(m_browser->Chosen().size());
    const int column = m_focus % kCellsInRow;
    const int rowStart = m_focus - column;
    // The right edge is the last column or the page's last entry: with seven entries, cell 6 is an
    // edge although its column is 1.
    const bool atEdge = right ? (column == kCellsInRow - 1 || m_focus + 1 >= entries) : column == 0;
    if (!atEdge) {
        FocusCell(m_focus + (right ? 1 : -1));
    } else if (chosen > 0) {
        // With ten pictures chosen this is (10 - 1) % 8 = 1, the row the last chosen one has on
        // its own list page.
        FocusListRow((chosen - 1) % recording::PictureBrowser::kRowsPerListPage);
    } else if (right) {
        FocusCell(rowStart);
    } else {
        // Left from the first column wraps to the row's end, cut to the last entry: from cell 5
        // with seven entries, min(9, 6) gives 6.
        FocusCell(std::min(m_focus + kCellsInRow - 1, entries - 1));
    }
}

void CPictureRecordDlg::MoveUp() {
    if (m_buttonRow == 1) {
        ReturnFromButtons();
    } else if (m_buttonRow == 2) {
        // Row 2 is save and close, row 1 the paging buttons above it. The kept list flag tells
        // whose paging buttons to use, and when those are not shown the focus skips straight to
        // the list or grid.
        if (m_listFocus && m_listButtonsShown) FocusButton(1, kListNext);
        else if (!m_listFocus && m_gridButtonsShown) FocusButton(1, kGridNext);
        else ReturnFromButtons();
    } else if (m_listFocus) {
        if (m_focus > 0) FocusListRow(m_focus - 1);
        else FocusButton(2, kSave);
    } else if (m_focus >= kCellsInRow) {
        FocusCell(m_focus - kCellsInRow);
    } else {
        FocusButton(2, kSave);
    }
}

void CPictureRecordDlg::MoveDown() {
    if (m_buttonRow == 1) {
        FocusButton(2, kSave);
    } else if (m_buttonRow == 2) {
        if (m_listFocus && m_browser->RowsOnListPage() > 0) FocusListRow(0);
        else FocusCell(0);
    } else if (m_listFocus) {
        // An empty list gives -1 here, so no row lies below and the focus moves on to the buttons.
        const int lastRow = std::min(m_browser->RowsOnListPage(), recording::PictureBrowser::kRowsPerListPage) - 1;
        if (m_focus < lastRow) FocusListRow(m_focus + 1);
        else if (m_listButtonsShown) FocusButton(1, kListNext);
        else FocusButton(2, kSave);
    } else {
        const int entries = m_browser->EntriesOnPage();
        // The cell straight below may be empty, so the target is cut to the last entry: from cell
        // 4 with seven entries, min(9, 6) gives 6.
        if (m_focus < kCellsInRow && entries > kCellsInRow) FocusCell(std::min(m_focus + kCellsInRow, entries - 1));
        else if (m_gridButtonsShown) FocusButton(1, kGridNext);
        else FocusButton(2, kSave);
    }
}

void CPictureRecordDlg::Activate() {
    if (m_focus < 0) return;
    if (m_listFocus) {
        RemoveFocusedFromList();
        return;
    }
    // Pages count from 1 and cells from 0: cell 4 of page 3 is entry 2 * 10 + 4 = 24. A cell past
    // the last entry is ignored by the next check.
    const int index = (m_browser->Page() - 1) * recording::PictureBrowser::kCellsPerPage + m_focus;
    if (index >= m_browser->EntryCount()) return;
    if (m_browser->Entries()[static_cast<size_t>(index)].kind == recording::BrowserEntryKind::Picture) {
        m_browser->Choose(index);
        AfterListChanged();
    } else {
        m_browser->Open(index);
        AfterPlaceChanged();
    }
}

void CPictureRecordDlg::RemoveFocusedFromList() {
    // Worked out before the removal, while page and row still describe the old list: row 3 of list
    // page 2 is position 8 + 3 = 11.
    const int position = (m_browser->ListPage() - 1) * recording::PictureBrowser::kRowsPerListPage + m_focus;
    if (m_focus >= m_browser->RowsOnListPage()) return;
    m_browser->RemoveFromList(position);
    if (m_browser->Chosen().empty()) {
        // With nothing left in the list the focus returns to the grid's first cell. The members
        // are set directly here, without the repaint FocusCell would do.
        m_listFocus = false;
        m_focus = 0;
    } else if (m_focus >= m_browser->RowsOnListPage()) {
        // The row removed was the page's last: the focus moves up to the row now last.
        m_focus = m_browser->RowsOnListPage() - 1;
    }
    AfterListChanged();
}
