// The dialog manager: the dialog's default procedure (background, focus kept across
// activation, WM_CLOSE as Cancel) and the keys of IsDialogMessage.
#include <QPainter>

#include <vector>

#include "kvwin/dialog.h"
#include "kvwin/gdi_bridge.h"
#include "kvwin/input.h"
#include "kvwin/keys.h"
#include "kvwin/queue.h"
#include "kvwin/window_api.h"

namespace {

// The system's dialog face colour.
constexpr QRgb kDialogFace = 0xFFF0F0F0;

// Takes direct children only, in sibling order. The fixed list lets the walks below wrap around by
// index.
std::vector<HWND> ChildrenOf(HWND dialog) {
    std::vector<HWND> children;
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) children.push_back(child);
    return children;
}

DWORD StyleOf(HWND control) { return static_cast<DWORD>(::GetWindowLong(control, GWL_STYLE)); }

// The control's own style decides, so the walks work before the dialog is shown.
bool Usable(HWND control) { return (StyleOf(control) & (WS_VISIBLE | WS_DISABLED)) == WS_VISIBLE; }

// The dialog counts as its own descendant here, so callers that need a control also compare with
// the dialog itself.
bool IsDescendant(HWND dialog, HWND hwnd) { return hwnd && (hwnd == dialog || ::IsChild(dialog, hwnd)); }

// Moves the focus to a control as the dialog manager does: an edit's text is selected.
void FocusControl(HWND control) {
    if (!control) return;
    ::SetFocus(control);
    // The range 0 to -1 is the whole text. Controls that do not report DLGC_HASSETSEL are not sent
    // the message.
    if (::SendMessage(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) ::SendMessage(control, EM_SETSEL, 0, -1);
}

}  // namespace

// Walks the children in a circle and returns the first that is a tab stop, visible and enabled.
// The last step comes back to the starting control, so a lone tab stop yields itself; when nothing
// qualifies, the control passed in is returned, which may be null.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    const std::vector<HWND> children = ChildrenOf(dialog);
    if (children.empty()) return control;
    const int count = static_cast<int>(children.size());
    // With three children and no control, a forward walk starts at 2, so its first step lands on
    // (2 + 1) % 3 = 0; a backward walk starts at 0 and lands on 2. A control that is not a direct
    // child is treated the same way.
    int start = previous ? 0 : count - 1;   // with no control, the walk starts at the first (or last)
    for (int i = 0; i < count; ++i) {
        if (children[static_cast<size_t>(i)] == control) start = i;
    }
    for (int step = 1; step <= count; ++step) {
        // In C++ the remainder keeps the sign, so count is added before the second remainder:
        // going back from 0 of 3 gives -1 % 3 = -1, then -1 + 3 = 2.
        const int index = ((start + (previous ? -step : step)) % count + count) % count;
        const HWND candidate = children[static_cast<size_t>(index)];
        if ((StyleOf(candidate) & WS_TABSTOP) && Usable(candidate)) return candidate;
    }
    return control;
}

// Walks in a circle inside one group. With WS_GROUP on children 0 and 3 of five, a control at 1
// has first 0 and last 3; going forward tries 2, then 0, and never leaves for 3.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    const std::vector<HWND> children = ChildrenOf(dialog);
    int at = -1;
    for (size_t i = 0; i < children.size(); ++i) {
        if (children[i] == control) at = static_cast<int>(i);
    }
    if (at < 0) return control;
    // The group runs from the nearest WS_GROUP at or before the control to the next one.
    int first = at;
    while (first > 0 && !(StyleOf(children[static_cast<size_t>(first)]) & WS_GROUP)) --first;
    // The search for the end starts after the control, since its own WS_GROUP opens the group and
    // must not close it.
    int last = at + 1;
    while (last < static_cast<int>(children.size()) && !(StyleOf(children[static_cast<size_t>(last)]) & WS_GROUP)) ++last;
    const int size = last - first;
    // Stops one short of a full circle, so the control itself is not tested; it is returned below
    // when no neighbour is usable.
    for (int step = 1; step < size; ++step) {
        const int offset = ((at - first + (previous ? -step : step)) % size + size) % size;
        const HWND candidate = children[static_cast<size_t>(first + offset)];
        if (Usable(candidate)) return candidate;
    }
    return control;
}

namespace kvwin {

void Dialog::GotoDlgCtrl(HWND control) {
    if (!control) return;
    // Remembered so that RestoreFocus can come back to this control when the dialog is activated
    // again.
    m_savedFocus = control;
    FocusControl(control);
}

void Dialog::NextDlgCtrl() { GotoDlgCtrl(::GetNextDlgTabItem(GetSafeHwnd(), ::GetFocus(), FALSE)); }

void Dialog::PrevDlgCtrl() { GotoDlgCtrl(::GetNextDlgTabItem(GetSafeHwnd(), ::GetFocus(), TRUE)); }

void Dialog::RestoreFocus() {
    const HWND self = GetSafeHwnd();
    HWND target = m_savedFocus;
    // The remembered control may have been destroyed, hidden or disabled in the meantime; the
    // first usable tab stop then takes its place. The focus is set without FocusControl, so an
    // edit keeps its selection when the user returns.
    if (!IsDescendant(self, target) || target == self || !Usable(target)) target = ::GetNextDlgTabItem(self, nullptr, FALSE);
    if (target && target != self) ::SetFocus(target);
}

BOOL Dialog::PreTranslateMessage(MSG* message) {
    const bool key = message->message >= WM_KEYFIRST && message->message <= WM_KEYLAST;
    const bool mouse = message->message >= WM_MOUSEFIRST && message->message <= WM_MOUSELAST;
    // TRUE means that IsDialogMessage has already dealt with the message, dispatching included.
    // Other kinds, such as timers and paints, are left to the caller.
    return key || mouse ? IsDialogMessage(message) : FALSE;
}

// Takes every message meant for the dialog or a window inside it: a navigation key is acted on,
// the rest is translated and dispatched here. The caller must not dispatch a message again after
// TRUE.
BOOL Dialog::IsDialogMessage(MSG* message) {
    const HWND self = GetSafeHwnd();
    if (!message || !IsDescendant(self, message->hwnd)) return FALSE;
    if (message->message == WM_KEYDOWN) {
        const LRESULT code = ::SendMessage(message->hwnd, WM_GETDLGCODE, message->wParam, reinterpret_cast<LPARAM>(message));
        // The control is asked first, with the very message, so an edit that wants Enter for a new
        // line can keep it. The key then skips the switch and is dispatched normally.
        if (!(code & DLGC_WANTMESSAGE)) {
            switch (message->wParam) {
            case VK_TAB:
                // This break leaves the switch for the dispatch at the end, so the control
                // receives the Tab as input.
                if (code & DLGC_WANTTAB) break;
                GotoDlgCtrl(::GetNextDlgTabItem(self, message->hwnd, GetKeyState(VK_SHIFT) < 0));
                return TRUE;
            case VK_LEFT:
            case VK_UP:
            case VK_RIGHT:
            case VK_DOWN: {
                if (code & DLGC_WANTARROWS) break;
                const bool previous = message->wParam == VK_LEFT || message->wParam == VK_UP;
                const HWND next = ::GetNextDlgGroupItem(self, message->hwnd, previous ? TRUE : FALSE);
                GotoDlgCtrl(next);
                // The button type bits mean something else in other window classes, so they count
                // only together with DLGC_RADIOBUTTON. An automatic radio button is clicked as the
                // arrows reach it, others just get the focus; staying on the same control clicks
                // nothing.
                const DWORD type = StyleOf(next) & BS_TYPEMASK;
                if (next != message->hwnd && (::SendMessage(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) &&
                    type == BS_AUTORADIOBUTTON) {
                    ::SendMessage(next, BM_CLICK, 0, 0);
                }
                return TRUE;
            }
            case VK_ESCAPE:
                // Sent even if the dialog has no Cancel button; lParam is then null, and OnCommand
                // looks only at the id and code.
                SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(self, IDCANCEL)));
                return TRUE;
            case VK_RETURN: {
                const HWND focus = ::GetFocus();
                // A focused push button answers Enter itself, ahead of the default button. With
                // the focus outside the dialog or on the dialog window the code stays 0, and the
                // default button is used.
                const LRESULT focusCode = IsDescendant(self, focus) && focus != self ? ::SendMessage(focus, WM_GETDLGCODE, 0, 0) : 0;
                if (focusCode & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
                    SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(::GetDlgCtrlID(focus)), BN_CLICKED),
                                reinterpret_cast<LPARAM>(focus));
                } else {
                    // No control with the default id is not an obstacle: the command is still
                    // sent, so OnOK can run in a dialog without an OK button.
                    const HWND defaultButton = ::GetDlgItem(self, static_cast<int>(m_defaultId));
                    // A disabled default button is not pressed by Enter.
                    if (!defaultButton || ::IsWindowEnabled(defaultButton)) {
                        SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(m_defaultId), BN_CLICKED),
                                    reinterpret_cast<LPARAM>(defaultButton));
                    }
                }
                return TRUE;
            }
            default:
                break;
            }
        }
    }
    ::TranslateMessage(message);
    ::DispatchMessage(message);
    return TRUE;
}

LRESULT Dialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND self = GetSafeHwnd();
    switch (message) {
    case WM_ERASEBKGND:
        if (QPainter* painter = CurrentPaintPainter(self)) {
            RECT client{};
            GetClientRect(&client);
            painter->fillRect(QRect(0, 0, client.right, client.bottom), QColor::fromRgba(kDialogFace));
        }
        return TRUE;
    // Posted and not sent, so WM_CLOSE returns before OnCancel runs. Whether the dialog really
    // closes is up to OnCancel, which a derived class may override.
    case WM_CLOSE:
        // Closing a dialog is pressing Cancel.
        ::PostMessage(self, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(self, IDCANCEL)));
        return 0;
    case WM_ACTIVATE:
        // On losing the activation the focused control is noted, on gaining it the focus goes back
        // there. The dialog itself is never noted, because RestoreFocus needs a control.
        if (LOWORD(wParam) == WA_INACTIVE) {
            const HWND focus = ::GetFocus();
            if (IsDescendant(self, focus) && focus != self) m_savedFocus = focus;
        } else {
            RestoreFocus();
        }
        return 0;
    case WM_SHOWWINDOW:
        // Hiding can take the focus away without WM_ACTIVATE coming first, so the control is noted
        // here as well.
        if (!wParam) {
            const HWND focus = ::GetFocus();
            if (IsDescendant(self, focus) && focus != self) m_savedFocus = focus;
        }
        return 0;
    case WM_SETFOCUS:
        // A dialog given the focus (a posted WM_SETFOCUS included) hands it to its control.
        RestoreFocus();
        return 0;
    default:
        return Wnd::DefWindowProc(message, wParam, lParam);
    }
}

}  // namespace kvwin

BOOL IsDialogMessage(HWND dialog, MSG* message) {
    auto* object = dynamic_cast<kvwin::Dialog*>(kvwin::Wnd::FromHandle(dialog));
    // FALSE for a handle without a Dialog object leaves the message to the caller's own dispatch.
    return object ? object->IsDialogMessage(message) : FALSE;
}
