// The button class's procedure: pressing with the mouse or Space, the click on release
// over the button, check boxes and radio buttons, and owner drawing.
#include "kvwin/button.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include "kvwin/dialog.h"
#include "kvwin/gdi_bridge.h"
#include "kvwin/keys.h"
#include "kvwin/paint.h"
#include "kvwin/queue.h"
#include "kvwin/rect.h"
#include "kvwin/styles.h"
#include "kvwin/window_api.h"

namespace kvwin {

namespace {

// The highest check state each button type keeps (push and owner-drawn buttons none).
int MaxCheck(UINT type) {
    switch (type) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        return 1;
    case BS_3STATE:
    case BS_AUTO3STATE:
        return 2;
    default:
        return 0;
    }
}

}  // namespace

BOOL Button::Create(const wchar_t* caption, DWORD style, const RECT& rect, Wnd* parent, UINT id) {
    // WS_CHILD is added whatever style the caller passes, and the rectangle's edges are turned
    // into a width and a height.
    return CreateEx(0, L"Button", caption, style | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent ? parent->GetSafeHwnd() : nullptr, id);
}

// The state is asked for by message instead of read from m_check, so a window procedure that
// handles BM_GETCHECK itself can supply the answer.
int Button::GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
void Button::SetCheck(int check) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(check)); }
UINT Button::GetState() const { return static_cast<UINT>(SendMessage(BM_GETSTATE)); }
void Button::SetState(BOOL pushed) { SendMessage(BM_SETSTATE, static_cast<WPARAM>(pushed)); }
// Keeps the low 16 bits, which hold the button's own styles, and drops the general WS_ bits above
// them.
UINT Button::GetButtonStyle() const { return GetStyle() & 0xFFFF; }
void Button::SetButtonStyle(UINT style, BOOL redraw) { SendMessage(BM_SETSTYLE, style, redraw); }

// Called by SubclassWindow so that a button taken over in mid-use keeps its check, press and focus
// state. If the previous object is not a Button, this one keeps the state it has.
void Button::TakeClassState(Wnd& previous) {
    if (auto* button = dynamic_cast<Button*>(&previous)) {
        m_check = button->m_check;
        m_pushed = button->m_pushed;
        m_pressed = button->m_pressed;
        m_focused = button->m_focused;
    }
}

// Tells the parent through WM_COMMAND with the id in the low word and the code in the high word:
// id 7 with code 5 gives 0x00050007. A button without a parent sends nothing.
void Button::Notify(WORD code) {
    if (HWND parent = ::GetParent(GetSafeHwnd())) {
        ::SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID()), code),
                      reinterpret_cast<LPARAM>(GetSafeHwnd()));
    }
}

void Button::Redraw() {
    // Buttons show a new state at once, as their drawing is synchronous on Windows.
    ::InvalidateRect(GetSafeHwnd(), nullptr, FALSE);
    ::UpdateWindow(GetSafeHwnd());
}

// Checks this button, then walks round its dialog group until it returns here or finds no further
// control. The BM_SETCHECK messages also move WS_TABSTOP, so Tab enters the group at the button
// just checked.
void Button::CheckAutoRadio() {
    const HWND self = GetSafeHwnd();
    const HWND parent = ::GetParent(self);
    SendMessage(BM_SETCHECK, BST_CHECKED);
    for (HWND other = ::GetNextDlgGroupItem(parent, self, FALSE); other && other != self;
         other = ::GetNextDlgGroupItem(parent, other, FALSE)) {
        // Other kinds of control in the same group, including plain BS_RADIOBUTTON ones, are left
        // as they are.
        if ((static_cast<DWORD>(::GetWindowLong(other, GWL_STYLE)) & BS_TYPEMASK) == BS_AUTORADIOBUTTON) {
            ::SendMessage(other, BM_SETCHECK, BST_UNCHECKED, 0);
        }
    }
}

// Ends a press begun by mouse or Space and decides whether it counts as a click. A release without
// a press does nothing.
void Button::ReleaseAndClick(bool fromKey, POINT point) {
    const HWND self = GetSafeHwnd();
    if (!m_pressed) return;
    // Cleared before the capture is released, so that the WM_CAPTURECHANGED case finds no press
    // left to cancel.
    m_pressed = false;
    // Saved now because BM_SETSTATE on the next line resets m_pushed, and the click decision still
    // needs the old value.
    const bool highlighted = m_pushed;
    if (highlighted) SendMessage(BM_SETSTATE, FALSE);
    if (::GetCapture() == self) ::ReleaseCapture();
    RECT client{};
    GetClientRect(&client);
    // A mouse release counts only inside the client area; for Space the point has no meaning and
    // is not tested.
    if (!highlighted || (!fromKey && !PtInRect(&client, point))) return;
    switch (GetStyle() & BS_TYPEMASK) {
    case BS_AUTOCHECKBOX:
        SendMessage(BM_SETCHECK, m_check ? BST_UNCHECKED : BST_CHECKED);
        break;
    case BS_AUTO3STATE:
        // Steps through the three states in turn: 0, 1, 2 and back to 0.
        SendMessage(BM_SETCHECK, static_cast<WPARAM>((m_check + 1) % 3));
        break;
    case BS_AUTORADIOBUTTON:
        CheckAutoRadio();
        break;
    default:
        break;
    }
    // Sent after the automatic types have changed their check, so a parent that calls GetCheck in
    // its handler reads the new state. The types without "AUTO" leave that change to the parent.
    Notify(BN_CLICKED);
}

void Button::Paint() {
    const HWND self = GetSafeHwnd();
    PAINTSTRUCT paint;
    const HDC dc = ::BeginPaint(self, &paint);
    RECT client{};
    GetClientRect(&client);
    const UINT type = GetStyle() & BS_TYPEMASK;
    if (type == BS_OWNERDRAW) {
        UINT state = 0;
        if (m_pushed) state |= ODS_SELECTED;
        if (m_focused) state |= ODS_FOCUS;
        if (!IsWindowEnabled()) state |= ODS_DISABLED;
        // The parent does the drawing into this dc. The structure lives on the stack, so the
        // parent may use it only while it handles the message.
        DRAWITEMSTRUCT item{ODT_BUTTON, GetDlgCtrlID(), 0, ODA_DRAWENTIRE, state, self, dc, client, 0};
        if (HWND parent = ::GetParent(self)) ::SendMessage(parent, WM_DRAWITEM, GetDlgCtrlID(), reinterpret_cast<LPARAM>(&item));
        ::EndPaint(self, &paint);
        return;
    }
    QPainter* painter = CurrentPaintPainter(self);
    if (painter) {
        // The painter may be drawing on something other than a widget; the application font and an
        // option not filled from a widget serve then.
        QWidget* widget = dynamic_cast<QWidget*>(painter->device());
        QFont font = widget ? widget->font() : QApplication::font();
        ResolveFont(GetFont(), &font);
        painter->setFont(font);
        QStyleOptionButton option;
        if (widget) option.initFrom(widget);
        option.rect = QRect(0, 0, client.right, client.bottom);
        const std::wstring caption = GetWindowText();
        option.text = QString::fromWCharArray(caption.data(), static_cast<qsizetype>(caption.size()));
        // initFrom has filled in the widget's state. It is reset so that focus, press and check
        // come from the button's own fields.
        option.state = QStyle::State_None;
        if (IsWindowEnabled()) option.state |= QStyle::State_Enabled;
        if (m_focused) option.state |= QStyle::State_HasFocus;
        option.state |= m_pushed ? QStyle::State_Sunken : QStyle::State_Raised;
        option.state |= m_check == 1 ? QStyle::State_On : (m_check == 2 ? QStyle::State_NoChange : QStyle::State_Off);
        QStyle* style = QApplication::style();
        switch (type) {
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE:
            style->drawControl(QStyle::CE_CheckBox, &option, painter, widget);
            break;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            style->drawControl(QStyle::CE_RadioButton, &option, painter, widget);
            break;
        case BS_GROUPBOX:
            // The frame starts half a text line down so that the caption sits across its top edge:
            // a font height of 16 puts the line at 8. The -1 keeps the right and bottom lines
            // inside the client area.
            painter->drawRect(option.rect.adjusted(0, painter->fontMetrics().height() / 2, -1, -1));
            painter->drawText(option.rect.adjusted(8, 0, 0, 0), Qt::AlignTop | Qt::AlignLeft, option.text);
            break;
        default:
            if (type == BS_DEFPUSHBUTTON) option.features |= QStyleOptionButton::DefaultButton;
            style->drawControl(QStyle::CE_PushButton, &option, painter, widget);
            break;
        }
    }
    ::EndPaint(self, &paint);
}

// Turns input into button state and hands what it does not handle to Wnd. m_pressed says that a
// press is in progress, m_pushed that the button is drawn down; dragging off the button clears the
// second but not the first. Changes of m_pushed and m_check pass through BM_SETSTATE and
// BM_SETCHECK, which redraw only on a real change.
LRESULT Button::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND self = GetSafeHwnd();
    const UINT type = GetStyle() & BS_TYPEMASK;
    switch (message) {
    case WM_PAINT:
        Paint();
        return 0;
    case WM_ERASEBKGND:
        // Reports the background as erased, leaving the drawing to WM_PAINT.
        return TRUE;
    case WM_LBUTTONDBLCLK:
        // Radio and owner-drawn buttons (and BS_NOTIFY ones) report the double click
        // instead of a second press.
        if ((GetStyle() & BS_NOTIFY) || type == BS_RADIOBUTTON || type == BS_OWNERDRAW) {
            Notify(BN_DOUBLECLICKED);
            return 0;
        }
        [[fallthrough]];
    case WM_LBUTTONDOWN:
        ::SetCapture(self);
        if (::GetFocus() != self) ::SetFocus(self);
        m_pressed = true;
        SendMessage(BM_SETSTATE, TRUE);
        return 0;
    case WM_MOUSEMOVE:
        if (m_pressed && ::GetCapture() == self) {
            RECT client{};
            GetClientRect(&client);
            const bool inside = PtInRect(&client, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) != FALSE;
            // Leaving the button with the mouse held lifts it and returning pushes it down again,
            // since the press itself goes on until release.
            if (inside != m_pushed) SendMessage(BM_SETSTATE, inside ? TRUE : FALSE);
        }
        return 0;
    case WM_LBUTTONUP:
        ReleaseAndClick(false, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_KEYDOWN:
        // Holding the key repeats WM_KEYDOWN; the m_pressed test lets only the first one start a
        // press.
        if (wParam == VK_SPACE && !m_pressed) {
            m_pressed = true;
            SendMessage(BM_SETSTATE, TRUE);
            ::SetCapture(self);
        }
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SPACE) ReleaseAndClick(true, POINT{0, 0});
        return 0;
    case WM_CAPTURECHANGED:
        // Losing the capture to another window cancels the press without a click. lParam is the
        // window that gains the capture, so taking it again for this button is ignored.
        if (reinterpret_cast<HWND>(lParam) != self && m_pressed) {
            m_pressed = false;
            if (m_pushed) SendMessage(BM_SETSTATE, FALSE);
        }
        return 0;
    case WM_SETFOCUS:
        m_focused = true;
        Redraw();
        return 0;
    case WM_KILLFOCUS:
        m_focused = false;
        // Giving up the capture leads to the WM_CAPTURECHANGED case, which ends the press without
        // a click.
        if (m_pressed && ::GetCapture() == self) ::ReleaseCapture();
        Redraw();
        return 0;
    case WM_ENABLE:
        Redraw();
        return 0;
    case WM_SETTEXT: {
        // The base class stores the text first, so that the redraw shows the new caption.
        const LRESULT result = Wnd::DefWindowProc(message, wParam, lParam);
        Redraw();
        return result;
    }
    case WM_GETDLGCODE:
        switch (type) {
        case BS_PUSHBUTTON:
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_DEFPUSHBUTTON:
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX:
            // A group box is reported as static because it is a frame, not something the user can
            // press.
            return DLGC_STATIC;
        default:
            return DLGC_BUTTON;
        }
    case BM_GETCHECK:
        return m_check;
    case BM_SETCHECK: {
        // Limits the value to what the type can hold: 2 stays 2 on a three-state box, becomes 1 on
        // a check box and 0 on a push button.
        const int check = std::min(static_cast<int>(wParam), MaxCheck(type));
        if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) {
            // A checked radio button is where Tab enters its group.
            ModifyStyle(check ? 0 : WS_TABSTOP, check ? WS_TABSTOP : 0);
        }
        if (check != m_check) {
            m_check = check;
            Redraw();
        }
        return 0;
    }
    case BM_GETSTATE:
        // The check value takes the low bits and the flags are added above it: checked, pushed and
        // focused gives 1 + 4 + 8 = 13.
        return m_check | (m_pushed ? BST_PUSHED : 0) | (m_focused ? BST_FOCUS : 0);
    case BM_SETSTATE: {
        const bool pushed = wParam != 0;
        if (pushed != m_pushed) {
            m_pushed = pushed;
            Redraw();
        }
        return 0;
    }
    case BM_SETSTYLE:
        // Only the type bits are replaced; other bits in wParam are dropped and the remaining
        // styles stay.
        ModifyStyle(BS_TYPEMASK, static_cast<DWORD>(wParam) & BS_TYPEMASK);
        if (LOWORD(static_cast<DWORD_PTR>(lParam))) Redraw();
        return 0;
    case BM_CLICK:
        // Plays a press and release at point 0, 0, so focus, capture, the automatic check change
        // and the notification follow the same path as a real click.
        SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0);
        SendMessage(WM_LBUTTONUP, 0, 0);
        return 0;
    default:
        return Wnd::DefWindowProc(message, wParam, lParam);
    }
}

}  // namespace kvwin
