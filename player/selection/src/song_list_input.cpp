// The song list's keys and mouse: the focus table, the digits it swallows, the rows and
// buttons under the pointer, and the key releases that end a held page key's wait.
#include "kvwin/keys.h"
#include "kvwin/queue.h"
#include "kvwin/window_api.h"
#include "selection/song_list_page.h"

namespace selection {

namespace {

// Zero is left out on both the main keys and the number pad, so it passes on to the base class.
bool IsDigitKey(WPARAM key) { return (key >= '1' && key <= '9') || (key >= VK_NUMPAD1 && key <= VK_NUMPAD9); }

}  // namespace

void CSongListPage::UpdateToolTip(const std::wstring& text) {
    // The text is kept even without a tip window, because ToolTipText comparisons in OnMouseMove
    // rely on it.
    m_toolTipText = text;
    if (m_toolTip.GetSafeHwnd() != nullptr) m_toolTip.UpdateTipText(text.c_str(), this);
}

BOOL CSongListPage::PreTranslateMessage(MSG* message) {
    // Relayed first, as the key cases below return early and the tip would otherwise miss those
    // messages.
    if (m_toolTip.GetSafeHwnd() != nullptr) m_toolTip.RelayEvent(message);
    switch (message->message) {
    case WM_KEYDOWN: {
        UpdateToolTip(L"");
        const WPARAM key = message->wParam;
        if (key == VK_RETURN || key == 'P' || key == VK_F1) {
            // On a full page of 12, focus 12 or 13 means a button, so the test fails and the key
            // goes to the base class instead.
            if (m_focus.focus < int(CurrentRows().size())) {
                RunChoice();
                return TRUE;
            }
            break;
        }
        if (IsDigitKey(key)) return TRUE;
        if (key == VK_UP || key == VK_DOWN || key == VK_LEFT || key == VK_RIGHT) {
            MoveFocus(UINT(key));
            return TRUE;
        }
        break;
    }
    case WM_KEYUP:
        // Releasing any key ends the wait, not just a page key.
        m_busy = false;
        break;
    case WM_MOUSEMOVE: {
        POINT screen{};
        ::GetCursorPos(&screen);
        // The button rectangles are compared with screen coordinates, hence the cursor position
        // instead of the message's own point.
        HoverButtons(screen);
        break;
    }
    default:
        break;
    }
    return CNamedPage::PreTranslateMessage(message);
}

// MoveSongListFocus works out the target; this method then applies it in two parts, window focus
// for the control and selection for the row.
void CSongListPage::MoveFocus(UINT key) {
    const SongListFocus from = m_focus;
    const SongListFocus to = MoveSongListFocus(int(CurrentRows().size()), m_pageCount, from, key);
    if (to == from) return;
    m_focus.column = to.column;
    // Rows are not windows: they share one holder control that has the keyboard focus while a row
    // is selected. A control of 0 leaves the window focus where it is.
    if (to.control != 0 && to.control != kRowHolder) {
        if (kvwin::Wnd* button = GetDlgItem(to.control)) button->SetFocus();
    } else if (to.control == kRowHolder) {
        if (kvwin::Wnd* holder = GetDlgItem(kRowHolder)) holder->SetFocus();
    }
    // Down from the page buttons and Up onto them only move the index.
    const bool indexOnly = (from.focus == 12 && key == VK_DOWN) || (from.focus == 13 && key == VK_UP && to.focus == 12);
    if (indexOnly) {
        ClearRowSelection();
        m_focus.focus = to.focus;
        return;
    }
    SetFocusRow(to.focus);
}

void CSongListPage::HoverButtons(POINT screen) {
    // With fewer than two pages the page buttons are skipped. The loop and the rectangle index
    // need the ids to be consecutive from kNextButton to kCloseButton.
    const int first = m_pageCount < 2 ? kBackButton : kNextButton;
    for (int id = first; id <= kCloseButton; ++id) {
        if (!StrictlyInside(m_buttonRects[id - kNextButton], screen)) continue;
        SongListFocus cell{};
        if (id == kPrevButton) cell = {12, 0, id};
        else if (id == kNextButton) cell = {12, 1, id};
        else cell = {13, id - kBackButton, id};
        // The pointer is still over the focused button, so the selection is not set again with
        // each small move.
        if (m_focus.focus == cell.focus && m_focus.column == cell.column) return;
        m_focus.column = cell.column;
        SetFocusRow(cell.focus);
        return;
    }
}

void CSongListPage::OnMouseMove(UINT flags, POINT point) {
    for (int i = 0; i < m_rowsDrawn; ++i) {
        const auto found = m_rowItems.find(i);
        if (found == m_rowItems.end() || !StrictlyInside(found->second.rect, point)) continue;
        // Focus was on a button; the holder takes it back so that keys act on the rows again.
        if (m_focus.focus >= kRowsPerPage) {
            if (kvwin::Wnd* holder = GetDlgItem(kRowHolder)) holder->SetFocus();
        }
        if (i != m_focus.focus) SetFocusRow(i);
        m_focus.column = i % 2;
        const SongRowItem& item = m_rowItems[i];
        // A cut row keeps its tip while the pointer moves over it; a whole row has none.
        if (item.overflow == 0) UpdateToolTip(L"");
        else if (ToolTipText() != item.toolTip) UpdateToolTip(item.toolTip);
        CNamedPage::OnMouseMove(flags, point);
        return;
    }
    UpdateToolTip(L"");
    CNamedPage::OnMouseMove(flags, point);
}

void CSongListPage::OnLButtonDown(UINT flags, POINT point) {
    const SongRowItem* item = RowItem(m_focus.focus);
    // The focus must be on a row and the click inside that same row; a click elsewhere goes to the
    // base class.
    if (m_focus.focus < kRowsPerPage && item != nullptr && StrictlyInside(item->rect, point)) {
        // Posted, so it passes through PreTranslateMessage like a real Return key, and RunChoice
        // opens its modal dialog after this mouse handler has finished.
        PostMessage(WM_KEYDOWN, VK_RETURN, 0);
        return;
    }
    CNamedPage::OnLButtonDown(flags, point);
}

}  // namespace selection
