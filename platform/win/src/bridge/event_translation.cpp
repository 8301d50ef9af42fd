/*
 * Turns the Qt events of a host widget into window messages, and maps window handles to widgets
 * and back. HostWidget::Translate is the entry: by event type it hands input to the translators
 * declared in the header, handles focus, activation, state, geometry and close here, or leaves the
 * event to BaseEvent. The focus and activation steps share the thread's InputState, whose last
 * recorded handles let the next message name the other window involved.
 */
#include "bridge/event_translation.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QWindowStateChangeEvent>

#include "bridge/input_state.h"
#include "bridge/widget_host.h"
#include "bridge/window_ops.h"
#include "core/handle_registry.h"
#include "core/message_pump.h"
#include "core/thread_context.h"
#include "core/wnd_access.h"
#include "kvwin/messages.h"
#include "kvwin/qt_access.h"
#include "kvwin/styles.h"

namespace kvwin::detail {

namespace {

LRESULT SendToHost(HostWidget& host, UINT message, WPARAM wParam, LPARAM lParam) {
    return DispatchToWindow(ThreadContext::Current(), host.Handle(), message, wParam, lParam);
}

void TranslateFocusIn(HostWidget& host) {
    InputState& input = ThreadContext::Current().Input();
    // Read before the record is overwritten. If focus left and came back with no other window
    // taking it, the record still names this window and wParam is null.
    const HWND previous = input.focus;
    input.focus = host.Handle();
    SendToHost(host, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous != host.Handle() ? previous : nullptr), 0);
}

// The focus record keeps this window, so the next WM_SETFOCUS names it as the window
// that lost the focus.
void TranslateFocusOut(HostWidget& host) {
    // Qt has already moved its focus: the new focus window is known, as on Windows.
    const HWND next = HandleOfWidget(QApplication::focusWidget());
    SendToHost(host, WM_KILLFOCUS, reinterpret_cast<WPARAM>(next != host.Handle() ? next : nullptr), 0);
}

void TranslateActivation(HostWidget& host, bool active) {
    InputState& input = ThreadContext::Current().Input();
    const HWND self = host.Handle();
    if (active) {
        const HWND previous = input.active;
        input.active = self;
        // A fresh stamp marks this window as the one activated last.
        HandleRegistry::Instance().Update(self, [](WindowRecord& record) { record.zStamp = ZStampNow(); });
        const WORD minimized = host.Widget()->isMinimized() ? 1 : 0;
        SendToHost(host, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, minimized),
                   reinterpret_cast<LPARAM>(previous != self ? previous : nullptr));
    } else {
        const HWND next = HandleOfWidget(QApplication::activeWindow());
        // Cleared only while it still names this window, so a record already set by another
        // window's activation survives.
        if (input.active == self) input.active = nullptr;
        SendToHost(host, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(next != self ? next : nullptr));
    }
}

void TranslateWindowState(HostWidget& host, QWindowStateChangeEvent* event) {
    QWidget* widget = host.Widget();
    const bool wasMinimized = event->oldState() & Qt::WindowMinimized;
    if (widget->isMinimized() && !wasMinimized) {
        SendToHost(host, WM_SIZE, SIZE_MINIMIZED, 0);
        return;
    }
    const WPARAM kind = widget->isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED;
    // Other state changes send nothing. Going from minimized to maximized sends SIZE_MAXIMIZED,
    // even if the maximized bit was set all along.
    if (wasMinimized || (event->oldState() & Qt::WindowMaximized) != (widget->windowState() & Qt::WindowMaximized)) {
        // Recorded before the send, so a later geometry sync finds this size already reported. For
        // 800 by 600, lParam is 0x02580320: height in the high word, width in the low.
        if (Wnd* wnd = host.Window()) WndAccess::ReportedSize(*wnd) = SIZE{widget->width(), widget->height()};
        SendToHost(host, WM_SIZE, kind, MAKELPARAM(widget->width(), widget->height()));
    }
}

}  // namespace

void SyncGeometryFromWidget(HostWidget& host) {
    Wnd* wnd = host.Window();
    QWidget* widget = host.Widget();
    // A minimized widget's geometry is not reported; TranslateWindowState announces that state
    // instead.
    if (!wnd || widget->isMinimized()) return;
    const QRect geometry = widget->geometry();
    ReportPlacement(*wnd, geometry.x(), geometry.y(), geometry.width(), geometry.height());
}

bool HostWidget::Translate(QEvent* event) {
    // A widget can outlive its window, because ReleaseHost only schedules its deletion; late
    // events then get Qt's handling alone.
    if (!m_wnd) return BaseEvent(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        return TranslateMouse(*this, static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonDblClick:
        // Double clicks are told apart from presses by the layer itself, as Windows does.
        event->accept();
        return true;
    case QEvent::Wheel:
        return TranslateWheel(*this, static_cast<QWheelEvent*>(event));
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return TranslateKey(*this, static_cast<QKeyEvent*>(event));
    case QEvent::InputMethod:
        return TranslateInputMethod(*this, static_cast<QInputMethodEvent*>(event));
    case QEvent::FocusIn:
        TranslateFocusIn(*this);
        return true;
    case QEvent::FocusOut:
        TranslateFocusOut(*this);
        return true;
    case QEvent::Enter:
        NotePointerEntered(*this, static_cast<QEnterEvent*>(event)->globalPosition().toPoint());
        return BaseEvent(event);
    case QEvent::Leave:
        NotePointerLeft(*this);
        return BaseEvent(event);
    case QEvent::Show:
        NotePaintDue();
        return BaseEvent(event);
    case QEvent::Move:
    case QEvent::Resize: {
        if (event->type() == QEvent::Resize) NotePaintDue();
        // Qt's handling comes first. It may end the window, which is why the sync checks for one
        // again.
        const bool handled = BaseEvent(event);
        SyncGeometryFromWidget(*this);
        return handled;
    }
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        // Qt also delivers these events to child widgets; without the test each child would get
        // its own WM_ACTIVATE.
        if (Widget()->isWindow()) TranslateActivation(*this, event->type() == QEvent::WindowActivate);
        return BaseEvent(event);
    case QEvent::WindowStateChange: {
        const bool handled = BaseEvent(event);
        TranslateWindowState(*this, static_cast<QWindowStateChangeEvent*>(event));
        return handled;
    }
    case QEvent::Close:
        // The window decides in its own WM_CLOSE (a dialog cancels, others destroy).
        event->ignore();
        // Since the event is ignored, Qt leaves the widget open unless the window acts on this
        // command.
        SendToHost(*this, WM_SYSCOMMAND, SC_CLOSE, 0);
        return true;
    case QEvent::ContextMenu:
        // Consumed, so Qt opens no menu of its own, such as a line edit's.
        return true;
    default:
        return BaseEvent(event);
    }
}

void HostWidget::Destroyed() {
    // The window may have let go of this host already, as ReleaseHost does, or point to another
    // one, which must stay.
    if (m_wnd && WndAccess::Host(*m_wnd) == this) WndAccess::Host(*m_wnd) = nullptr;
}

HostWidget* HostOf(HWND hwnd) {
    // Looks only among the calling thread's windows; a null or unknown handle, or a thread without
    // a context, gives null.
    ThreadContext* context = ThreadContext::CurrentIfAny();
    Wnd* wnd = context && hwnd ? context->FindWindowObject(hwnd) : nullptr;
    return wnd ? WndAccess::Host(*wnd) : nullptr;
}

HostWidget* HostOf(Wnd& wnd) { return WndAccess::Host(wnd); }

}  // namespace kvwin::detail

namespace kvwin {

QWidget* WidgetOf(HWND hwnd) {
    detail::HostWidget* host = detail::HostOf(hwnd);
    return host ? host->Widget() : nullptr;
}

}  // namespace kvwin

namespace kvwin::detail {

HWND HandleOfWidget(QWidget* widget) {
    for (; widget; widget = widget->parentWidget()) {
        if (auto* host = dynamic_cast<HostWidget*>(widget)) {
            // A host that has lost its window is passed over and the climb goes on to its parents,
            // so a plain widget inside a host yields the nearest enclosing window.
            if (host->Window()) return host->Handle();
        }
    }
    return nullptr;
}

}  // namespace kvwin::detail
