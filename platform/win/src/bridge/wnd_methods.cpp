// Wnd's member forms of the window functions, and subclassing.
#include "kvwin/wnd.h"

#include <QGuiApplication>
#include <QScreen>

#include "bridge/widget_host.h"
#include "bridge/window_ops.h"
#include "core/handle_registry.h"
#include "core/thread_context.h"
#include "core/wnd_access.h"
#include "kvwin/paint.h"
#include "kvwin/rect.h"
#include "kvwin/styles.h"
#include "kvwin/window_api.h"

namespace kvwin {

using detail::WndAccess;

namespace {

// Gives Wnd the member forms of the window functions, largely by passing its own handle to the
// global ones. ModifyStyle and ModifyStyleEx work out new style words from the object's fields and
// meet in ChangeStyles, which applies them on the window's thread. Centering and the climb to the
// top-level parent also read the stored styles, parent and owner. SubclassWindow moves the whole
// state of a window from one Wnd to another, after which the handle leads to the new object and
// the old one is empty.
BOOL ChangeStyles(Wnd& wnd, DWORD style, DWORD exStyle, UINT swpFlags) {
    // FALSE covers both an object without a window and a change that would alter nothing.
    if (!wnd.GetSafeHwnd() || (style == wnd.GetStyle() && exStyle == wnd.GetExStyle())) return FALSE;
    detail::OnWindowThread(wnd.GetSafeHwnd(), 0, [&](Wnd& owner) {
        detail::SetStyles(owner, style, exStyle);
        return 0;
    });
    // The added flags keep position, size, order and activation as they are, so the call brings
    // only what the caller's flags ask for, such as a frame change.
    if (swpFlags) {
        ::SetWindowPos(wnd.GetSafeHwnd(), nullptr, 0, 0, 0, 0, swpFlags | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return TRUE;
}

}  // namespace

BOOL Wnd::ModifyStyle(DWORD remove, DWORD add, UINT swpFlags) {
    // Bits are removed before others are added, so a bit named in both ends up set: 0110 with
    // remove 0010 and add 0011 gives 0111.
    return ChangeStyles(*this, (m_style & ~remove) | add, m_exStyle, swpFlags);
}

BOOL Wnd::ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags) {
    return ChangeStyles(*this, m_style, (m_exStyle & ~remove) | add, swpFlags);
}

Wnd* Wnd::GetParent() const { return FromHandle(::GetParent(GetSafeHwnd())); }

Wnd* Wnd::GetOwner() const { return FromHandle(m_owner); }

// The climb starts at this object, so a window without WS_CHILD returns itself. If a parent on the
// way has no Wnd object, the result is null.
Wnd* Wnd::GetTopLevelParent() const {
    const Wnd* current = this;
    while (current && (current->m_style & WS_CHILD)) current = FromHandle(current->m_parent);
    return const_cast<Wnd*>(current);
}

Wnd* Wnd::GetDlgItem(int id) const { return FromHandle(GetDlgItemHandle(id)); }

HWND Wnd::GetDlgItemHandle(int id) const { return ::GetDlgItem(GetSafeHwnd(), id); }

BOOL Wnd::IsChild(const Wnd* other) const { return other ? ::IsChild(GetSafeHwnd(), other->GetSafeHwnd()) : FALSE; }

BOOL Wnd::ShowWindow(int command) { return ::ShowWindow(GetSafeHwnd(), command); }
BOOL Wnd::IsWindowVisible() const { return ::IsWindowVisible(GetSafeHwnd()); }
BOOL Wnd::EnableWindow(BOOL enable) { return ::EnableWindow(GetSafeHwnd(), enable); }
BOOL Wnd::IsWindowEnabled() const { return ::IsWindowEnabled(GetSafeHwnd()); }
BOOL Wnd::IsIconic() const { return ::IsIconic(GetSafeHwnd()); }

BOOL Wnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
    return ::MoveWindow(GetSafeHwnd(), x, y, width, height, repaint);
}

BOOL Wnd::MoveWindow(const RECT& rect, BOOL repaint) {
    // The rectangle's edges become a position and a size: {10, 20, 110, 70} moves the window to
    // 10, 20 with size 100 by 50.
    return ::MoveWindow(GetSafeHwnd(), rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, repaint);
}

BOOL Wnd::SetWindowPos(HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    return ::SetWindowPos(GetSafeHwnd(), insertAfter, x, y, width, height, flags);
}

// A child is centered in its parent's client area. Other windows are centered on the screen area
// of the given window or else the owner, and on the desktop if that window is missing, hidden or
// has no rectangle.
void Wnd::CenterWindow(const Wnd* over) {
    RECT self{};
    ::GetWindowRect(GetSafeHwnd(), &self);
    RECT area{};
    HWND around = over ? over->GetSafeHwnd() : (m_style & WS_CHILD) ? m_parent : m_owner;
    // A child's position counts from its parent's client origin, so the client rectangle, not the
    // screen one, gives coordinates in the right system.
    if (m_style & WS_CHILD) {
        ::GetClientRect(m_parent, &area);
    } else if (!around || !::IsWindowVisible(around) || !::GetWindowRect(around, &area)) {
        ::GetWindowRect(::GetDesktopWindow(), &area);
    }
    const int width = self.right - self.left;
    const int height = self.bottom - self.top;
    // For an area from 100 to 900 and a width of 200, x is 100 + (800 - 200) / 2 = 400. A width of
    // 1000 gives 0, so a window larger than the area sticks out equally on both sides.
    const int x = area.left + (area.right - area.left - width) / 2;
    const int y = area.top + (area.bottom - area.top - height) / 2;
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Wnd::GetWindowRect(RECT* rect) const { ::GetWindowRect(GetSafeHwnd(), rect); }
void Wnd::GetClientRect(RECT* rect) const { ::GetClientRect(GetSafeHwnd(), rect); }
void Wnd::ClientToScreen(POINT* point) const { ::ClientToScreen(GetSafeHwnd(), point); }

// Converts the client origin once and shifts the rectangle by it, which keeps its size. With the
// origin at 300, 200 on screen, {0, 0, 50, 20} becomes {300, 200, 350, 220}.
void Wnd::ClientToScreen(RECT* rect) const {
    if (!rect) return;
    POINT origin{0, 0};
    ::ClientToScreen(GetSafeHwnd(), &origin);
    OffsetRect(rect, origin.x, origin.y);
}

void Wnd::ScreenToClient(POINT* point) const { ::ScreenToClient(GetSafeHwnd(), point); }

void Wnd::ScreenToClient(RECT* rect) const {
    if (!rect) return;
    POINT origin{0, 0};
    ::ClientToScreen(GetSafeHwnd(), &origin);
    // The same client origin as in ClientToScreen, subtracted instead of added.
    OffsetRect(rect, -origin.x, -origin.y);
}

void Wnd::SetWindowText(const wchar_t* text) { ::SetWindowText(GetSafeHwnd(), text); }

std::wstring Wnd::GetWindowText() const {
    const int length = ::GetWindowTextLength(GetSafeHwnd());
    // One extra character, because the count given to GetWindowText includes the terminator.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int copied = ::GetWindowText(GetSafeHwnd(), text.data(), length + 1);
    // Cuts off the terminator and also any unused tail, should the text have become shorter
    // between the two calls.
    text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
    return text;
}

int Wnd::GetWindowTextLength() const { return ::GetWindowTextLength(GetSafeHwnd()); }

void Wnd::SetFont(HFONT font, BOOL redraw) { SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw); }

HFONT Wnd::GetFont() const { return reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)); }

void Wnd::Invalidate(BOOL erase) { ::InvalidateRect(GetSafeHwnd(), nullptr, erase); }
void Wnd::InvalidateRect(const RECT* rect, BOOL erase) { ::InvalidateRect(GetSafeHwnd(), rect, erase); }
void Wnd::UpdateWindow() { ::UpdateWindow(GetSafeHwnd()); }
BOOL Wnd::RedrawWindow(const RECT* rect, UINT flags) { return ::RedrawWindow(GetSafeHwnd(), rect, nullptr, flags); }

HWND Wnd::SetFocus() { return ::SetFocus(GetSafeHwnd()); }
HWND Wnd::SetCapture() { return ::SetCapture(GetSafeHwnd()); }
BOOL Wnd::BringWindowToTop() { return ::BringWindowToTop(GetSafeHwnd()); }
BOOL Wnd::SetForegroundWindow() { return ::SetForegroundWindow(GetSafeHwnd()); }
HWND Wnd::SetActiveWindow() { return ::SetActiveWindow(GetSafeHwnd()); }

// Takes over an existing window from the Wnd that now stands for it. This object must not have a
// window yet, and the handle must lead to a different Wnd; otherwise FALSE is returned and nothing
// has changed.
BOOL Wnd::SubclassWindow(HWND hwnd) {
    Wnd* previous = FromHandle(hwnd);
    if (!previous || previous == this || GetSafeHwnd()) return FALSE;
    // The widget is made for the window's class; only an object of that kind can take it.
    if (previous->UsesLineEditWidget() != UsesLineEditWidget()) return FALSE;
    detail::ThreadContext* context = previous->m_thread;
    m_thread = context;
    // The record and the two window lists are moved rather than copied, so from here on the
    // earlier object no longer holds them.
    m_record = std::move(previous->m_record);
    m_className = previous->m_className;
    m_style = previous->m_style;
    m_exStyle = previous->m_exStyle;
    m_id = previous->m_id;
    m_parent = previous->m_parent;
    m_owner = previous->m_owner;
    m_children = std::move(previous->m_children);
    m_owned = std::move(previous->m_owned);
    m_host = previous->m_host;
    m_reportedOrigin = previous->m_reportedOrigin;
    m_reportedSize = previous->m_reportedSize;
    m_font = previous->m_font;
    // Lets a derived class carry over its own fields, as Button does with its check and press
    // state, while the previous object still has its handle.
    TakeClassState(*previous);
    m_handle.store(hwnd, std::memory_order_release);
    // From this point lookups by handle find this object; the host is attached to it next, so
    // widget and lookup agree.
    context->ReplaceWindowObject(hwnd, this);
    if (m_host) m_host->Reattach(*this);
    // The earlier object is cut loose only after its fields have been taken. Dropping its handle
    // and host leaves a single Wnd in charge of the window.
    previous->m_handle.store(nullptr, std::memory_order_release);
    previous->m_thread = nullptr;
    previous->m_host = nullptr;
    previous->m_children.clear();
    previous->m_owned.clear();
    // Runs last, so an override finds the handle, styles, children and host already in place.
    PreSubclassWindow();
    return TRUE;
}

BOOL Wnd::SubclassDlgItem(UINT id, Wnd* parent) {
    // The control is looked up among the direct children of parent, then taken over under the same
    // conditions as in SubclassWindow.
    return parent ? SubclassWindow(::GetDlgItem(parent->GetSafeHwnd(), static_cast<int>(id))) : FALSE;
}

}  // namespace kvwin
