// Showing, enabling, styles, activation and focus of windows.
#include <QApplication>

#include "bridge/host_lifecycle.h"
#include "bridge/widget_host.h"
#include "bridge/window_ops.h"
#include "core/handle_registry.h"
#include "core/message_pump.h"
#include "core/thread_context.h"
#include "core/wnd_access.h"
#include "kvwin/remote.h"
#include "kvwin/styles.h"

namespace kvwin::detail {

namespace {

// Changes and reports whether windows are shown, enabled, active and focused, and which styles
// they have. The same state lives in three places: the style fields of the Wnd, its WindowRecord
// in HandleRegistry and the Qt widget of its host. ShowWindow, EnableWindow and SetWindowLong
// enter through OnWindowThread and bring these into line, while IsWindowVisible, IsWindowEnabled
// and GetWindowLong read just the record. A style change that skipped the record would therefore
// go unseen by them. Activation and raising work on top-level widgets and also renew the record's
// zStamp in several of the calls.
void SetVisibleBit(Wnd& wnd, bool visible) {
    DWORD& style = WndAccess::Style(wnd);
    style = visible ? (style | WS_VISIBLE) : (style & ~WS_VISIBLE);
    HandleRegistry::Instance().Update(wnd.GetSafeHwnd(), [&](WindowRecord& record) {
        record.style = style;
        // Only showing takes a new stamp; hiding leaves the old one in the record.
        if (visible) record.zStamp = ZStampNow();
    });
}

// Makes the top-level widget the active window now, as Windows does inside the call;
// the window system is asked too and confirms later.
void Activate(QWidget* topLevel) {
    RaiseTopLevel(topLevel);
    topLevel->activateWindow();
    if (QApplication::activeWindow() != topLevel) QApplication::setActiveWindow(topLevel);
}

// The result is the earlier visibility, not success: showing a hidden window returns FALSE.
// WM_SHOWWINDOW goes out only when the visibility is about to change, and before the style bit and
// the widget do.
BOOL ShowWindowOn(Wnd& wnd, int command) {
    const HWND hwnd = wnd.GetSafeHwnd();
    const bool wasVisible = (wnd.GetStyle() & WS_VISIBLE) != 0;
    ThreadContext& context = ThreadContext::Current();
    if (command == SW_HIDE) {
        if (!wasVisible) return FALSE;
        DispatchToWindow(context, hwnd, WM_SHOWWINDOW, FALSE, 0);
        // The WM_SHOWWINDOW handler may destroy the window or hand it to another object, so wnd is
        // used again only if the handle still leads to it.
        if (Wnd::FromHandle(hwnd) != &wnd) return TRUE;
        SetVisibleBit(wnd, false);
        if (HostWidget* host = WndAccess::Host(wnd)) host->Widget()->hide();
        return TRUE;
    }
    if (!wasVisible) {
        DispatchToWindow(context, hwnd, WM_SHOWWINDOW, TRUE, 0);
        if (Wnd::FromHandle(hwnd) != &wnd) return FALSE;
    }
    // The bit is set before the widget is shown, so code that runs during the show already finds
    // the window visible in its record.
    SetVisibleBit(wnd, true);
    HostWidget* host = WndAccess::Host(wnd);
    if (!host) return wasVisible ? TRUE : FALSE;
    QWidget* widget = host->Widget();
    // A child widget is just shown; minimizing, maximizing and activation below are for top-level
    // windows.
    if (!widget->isWindow()) {
        widget->show();
        return wasVisible ? TRUE : FALSE;
    }
    PrepareTopLevelForShow(wnd);
    // WS_EX_NOACTIVATE overrides the command. Commands outside this list, such as SW_SHOWNA and
    // the minimizing ones, leave activation alone.
    const bool activate = (command == SW_SHOW || command == SW_SHOWNORMAL || command == SW_RESTORE ||
                           command == SW_SHOWMAXIMIZED) &&
                          !(wnd.GetExStyle() & WS_EX_NOACTIVATE);
    // Qt looks at this attribute while showing, so it has to be set first. It is written in both
    // directions so that an earlier show without activation does not affect this one.
    widget->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
    switch (command) {
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        widget->showMinimized();
        break;
    case SW_SHOWMAXIMIZED:
        widget->showMaximized();
        break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
        if (widget->isMinimized() || widget->isMaximized()) {
            widget->showNormal();
        } else {
            widget->show();
        }
        break;
    default:
        widget->show();
        break;
    }
    // A disabled window is shown but not made active.
    if (activate && !(wnd.GetStyle() & WS_DISABLED)) Activate(widget);
    return wasVisible ? TRUE : FALSE;
}

BOOL EnableWindowOn(Wnd& wnd, BOOL enable) {
    const bool wasDisabled = (wnd.GetStyle() & WS_DISABLED) != 0;
    // Both sides are true when the window is already in the requested state: disabled with enable
    // FALSE, or enabled with enable TRUE. No message is sent then. The result is TRUE if the
    // window was disabled before the call.
    if (wasDisabled == !enable) return wasDisabled ? TRUE : FALSE;
    const HWND hwnd = wnd.GetSafeHwnd();
    SetStyles(wnd, enable ? (wnd.GetStyle() & ~WS_DISABLED) : (wnd.GetStyle() | WS_DISABLED), wnd.GetExStyle());
    // A disabled window must not go on receiving the mouse through a capture it took earlier.
    if (!enable && ::GetCapture() == hwnd) ::ReleaseCapture();
    if (HostWidget* host = WndAccess::Host(wnd)) host->Widget()->setEnabled(enable != FALSE);
    // WM_ENABLE comes last, so a handler that calls IsWindowEnabled gets the new state.
    if (Wnd::FromHandle(hwnd) == &wnd) DispatchToWindow(ThreadContext::Current(), hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled ? TRUE : FALSE;
}

}  // namespace

// Writes both style words to the Wnd and the record before the host is adjusted to them. A caller
// that changes one word passes the current value of the other, as SetWindowLong does.
void SetStyles(Wnd& wnd, DWORD style, DWORD exStyle) {
    WndAccess::Style(wnd) = style;
    WndAccess::ExStyle(wnd) = exStyle;
    HandleRegistry::Instance().Update(wnd.GetSafeHwnd(), [&](WindowRecord& record) {
        record.style = style;
        record.exStyle = exStyle;
    });
    ApplyStylesToHost(wnd);
}

}  // namespace kvwin::detail

using kvwin::Wnd;
using kvwin::detail::HandleRegistry;
using kvwin::detail::HandleOfWidget;
using kvwin::detail::HostOf;
using kvwin::detail::HostWidget;
using kvwin::detail::RaiseTopLevel;
using kvwin::detail::OnWindowThread;
using kvwin::detail::WindowRecord;
using kvwin::detail::WndAccess;

BOOL ShowWindow(HWND hwnd, int command) {
    return OnWindowThread(hwnd, FALSE, [&](Wnd& wnd) { return kvwin::detail::ShowWindowOn(wnd, command); });
}

BOOL IsWindowVisible(HWND hwnd) {
    // Visible when the window and every parent above it carry WS_VISIBLE.
    for (HWND current = hwnd; current;) {
        bool visible = false;
        HWND parent = nullptr;
        if (!HandleRegistry::Instance().WithRecord(current, [&](const WindowRecord& record) {
                visible = (record.style & WS_VISIBLE) != 0;
                // A window without WS_CHILD ends the walk, so a hidden owner does not make its
                // popup count as hidden.
                if (record.style & WS_CHILD) parent = record.parent;
            })) {
            // A handle without a record, at the start or further up, makes the answer FALSE.
            return FALSE;
        }
        if (!visible) return FALSE;
        current = parent;
    }
    // A null hwnd never enters the loop and ends here as FALSE.
    return hwnd ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    return OnWindowThread(hwnd, FALSE, [&](Wnd& wnd) { return kvwin::detail::EnableWindowOn(wnd, enable); });
}

BOOL IsWindowEnabled(HWND hwnd) {
    // Starts as false so that a handle without a record reports as disabled.
    bool enabled = false;
    HandleRegistry::Instance().WithRecord(hwnd, [&](const WindowRecord& record) { enabled = !(record.style & WS_DISABLED); });
    return enabled ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd) {
    HostWidget* host = HostOf(hwnd);
    return host && host->Widget()->isMinimized() ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
    HostWidget* host = HostOf(hwnd);
    return host && host->Widget()->isMaximized() ? TRUE : FALSE;
}

// The change takes place at once: the time is ignored, and of the flags only AW_HIDE and
// AW_ACTIVATE are read. FALSE means the window was already in the requested state.
BOOL AnimateWindow(HWND hwnd, DWORD /*timeMs*/, DWORD flags) {
    const bool visible = IsWindowVisible(hwnd) != FALSE;
    if (flags & AW_HIDE) {
        if (!visible) return FALSE;
        ShowWindow(hwnd, SW_HIDE);
        return TRUE;
    }
    if (visible) return FALSE;
    ShowWindow(hwnd, (flags & AW_ACTIVATE) ? SW_SHOW : SW_SHOWNA);
    return TRUE;
}

// An index other than the three below, or a handle without a record, yields 0, which cannot be
// told from a stored value of 0.
LONG GetWindowLong(HWND hwnd, int index) {
    LONG value = 0;
    HandleRegistry::Instance().WithRecord(hwnd, [&](const WindowRecord& record) {
        if (index == GWL_STYLE) value = static_cast<LONG>(record.style);
        if (index == GWL_EXSTYLE) value = static_cast<LONG>(record.exStyle);
        if (index == GWL_ID) value = static_cast<LONG>(record.id);
    });
    return value;
}

LONG SetWindowLong(HWND hwnd, int index, LONG value) {
    return OnWindowThread(hwnd, LONG{0}, [&](Wnd& wnd) -> LONG {
        // Read before the change, since the old value is the result. An index not handled below
        // changes nothing and returns 0.
        const LONG previous = GetWindowLong(hwnd, index);
        if (index == GWL_STYLE) kvwin::detail::SetStyles(wnd, static_cast<DWORD>(value), wnd.GetExStyle());
        if (index == GWL_EXSTYLE) kvwin::detail::SetStyles(wnd, wnd.GetStyle(), static_cast<DWORD>(value));
        if (index == GWL_ID) {
            // The id is kept in both the Wnd and the record; GetDlgCtrlID, and GetDlgItem through
            // it, read the record.
            WndAccess::Id(wnd) = static_cast<UINT>(value);
            HandleRegistry::Instance().Update(hwnd, [&](WindowRecord& record) { record.id = static_cast<UINT>(value); });
        }
        return previous;
    });
}

HWND SetFocus(HWND hwnd) {
    const HWND previous = ::GetFocus();
    if (!hwnd) {
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
        return previous;
    }
    HostWidget* host = HostOf(hwnd);
    if (!host) return nullptr;
    QWidget* widget = host->Widget();
    // A disabled widget is refused before anything is activated, so the focus stays where it was.
    if (!widget->isEnabled()) return nullptr;
    // A window not shown yet keeps the focus for when it is (a dialog's first control
    // before the dialog appears).
    if (!widget->window()->isVisible()) {
        widget->setFocus(Qt::OtherFocusReason);
        return previous;
    }
    // Focus in an inactive top-level window activates it first, as on Windows.
    if (QApplication::activeWindow() != widget->window()) kvwin::detail::Activate(widget->window());
    widget->setFocus(Qt::OtherFocusReason);
    return previous;
}

HWND GetFocus() {
    // Qt's focus widget belongs to the GUI thread, so other threads get null instead of touching
    // it.
    if (!kvwin::detail::IsGuiThread()) return nullptr;
    return HandleOfWidget(QApplication::focusWidget());
}

HWND GetActiveWindow() {
    if (!kvwin::detail::IsGuiThread()) return nullptr;
    return HandleOfWidget(QApplication::activeWindow());
}

// Null is returned both for a refusal and when no window was active before, so a null result alone
// does not prove failure.
HWND SetActiveWindow(HWND hwnd) {
    const HWND previous = ::GetActiveWindow();
    HostWidget* host = HostOf(hwnd);
    if (!host || !host->Widget()->isVisible()) return nullptr;
    // Activation goes to the top-level widget around the host, so the handle of a child activates
    // the window it sits in.
    kvwin::detail::Activate(host->Widget()->window());
    HandleRegistry::Instance().Update(hwnd, [](WindowRecord& record) { record.zStamp = kvwin::detail::ZStampNow(); });
    return previous;
}

namespace {

// Activation of a window of another process goes to its proxy.
bool ActivateRemote(HWND hwnd) {
    std::shared_ptr<kvwin::RemoteWindow> remote;
    // The pointer is copied out so that the proxy stays alive through Activate, which runs after
    // the record callback has returned.
    HandleRegistry::Instance().WithRecord(hwnd, [&](const WindowRecord& record) { remote = record.remote; });
    return remote && remote->Activate();
}

bool IsRemote(HWND hwnd) {
    bool remote = false;
    HandleRegistry::Instance().WithRecord(hwnd, [&](const WindowRecord& record) { remote = record.remote != nullptr; });
    return remote;
}

}  // namespace

namespace kvwin::detail {

// Raises the widget and then, recursively, the visible top-level windows it owns, so that they
// stay above their owner. If Main owns A and A owns B, the order is Main, A, B and B ends on top.
// Without a thread context or a Wnd for the widget, only the widget itself is raised.
void RaiseTopLevel(QWidget* topLevel) {
    topLevel->raise();
    ThreadContext* context = ThreadContext::CurrentIfAny();
    Wnd* wnd = context != nullptr ? context->FindWindowObject(HandleOfWidget(topLevel)) : nullptr;
    if (wnd == nullptr) return;
    // This is a copy, so the loop stays valid if the owned list changes while windows are being
    // raised.
    const std::vector<HWND> owned = WndAccess::Owned(*wnd);
    for (HWND popup : owned) {
        HostWidget* host = HostOf(popup);
        if (host != nullptr && host->Widget()->isWindow() && host->Widget()->isVisible()) RaiseTopLevel(host->Widget());
    }
}

}  // namespace kvwin::detail

BOOL SetForegroundWindow(HWND hwnd) {
    // A window of another process is handled by its proxy before OnWindowThread, whose callback
    // needs a Wnd of this process.
    if (IsRemote(hwnd)) return ActivateRemote(hwnd) ? TRUE : FALSE;
    return OnWindowThread(hwnd, FALSE, [&](Wnd& wnd) { return ::SetActiveWindow(wnd.GetSafeHwnd()) ? TRUE : TRUE; });
}

HWND GetForegroundWindow() { return ::GetActiveWindow(); }

BOOL BringWindowToTop(HWND hwnd) {
    if (IsRemote(hwnd)) return ActivateRemote(hwnd) ? TRUE : FALSE;
    return OnWindowThread(hwnd, FALSE, [&](Wnd& wnd) {
        if (HostWidget* host = WndAccess::Host(wnd)) {
            if (host->Widget()->isWindow()) RaiseTopLevel(host->Widget());
            else host->Widget()->raise();
            // A child is only raised among its siblings; it is not activated and gets no new
            // stamp.
            if (!host->Widget()->isWindow()) return TRUE;
            if (host->Widget()->isVisible()) ::SetActiveWindow(wnd.GetSafeHwnd());
        }
        // Reached by top-level windows and by windows without a host, so a hidden window too is
        // recorded as the latest raised.
        HandleRegistry::Instance().Update(wnd.GetSafeHwnd(), [](WindowRecord& record) { record.zStamp = kvwin::detail::ZStampNow(); });
        return TRUE;
    });
}
