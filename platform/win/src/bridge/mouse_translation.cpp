// Mouse events of host widgets as queued mouse messages: client coordinates, MK_ flags,
// capture, double clicks told apart by time and distance as Windows does, and mouse
// activation of inactive windows.
#include <QApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWheelEvent>

#include <cstdlib>

#include "bridge/event_translation.h"
#include "bridge/input_state.h"
#include "bridge/mouse_tracking.h"
#include "bridge/widget_host.h"
#include "core/message_pump.h"
#include "core/thread_context.h"
#include "karvo/tick_count.h"
#include "kvwin/messages.h"
#include "kvwin/metrics.h"
#include "kvwin/styles.h"
#include "kvwin/window_api.h"

namespace kvwin::detail {

namespace {

// The flags stay in the low word, so callers can put a button number or a wheel delta in the high
// one. The left button held with Shift gives 0x0001 | 0x0004 = 0x0005.
WPARAM MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    WPARAM flags = 0;
    if (buttons & Qt::LeftButton) flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton) flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) flags |= MK_MBUTTON;
    if (buttons & Qt::BackButton) flags |= MK_XBUTTON1;
    if (buttons & Qt::ForwardButton) flags |= MK_XBUTTON2;
    if (modifiers & Qt::ShiftModifier) flags |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier) flags |= MK_CONTROL;
    return flags;
}

// The button-down message of a Qt button, and its up and double-click companions.
struct ButtonMessages {
    UINT down;
    UINT up;
    UINT doubleClick;
    // Tells the two side buttons apart, since they share one set of messages; 0 for the other
    // buttons.
    WORD xButton;
};

// Returns false and leaves out untouched for a button without Windows messages; the caller then
// drops the event.
bool MessagesForButton(Qt::MouseButton button, ButtonMessages* out) {
    switch (button) {
    case Qt::LeftButton:
        *out = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, 0};
        return true;
    case Qt::RightButton:
        *out = {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, 0};
        return true;
    case Qt::MiddleButton:
        *out = {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK, 0};
        return true;
    case Qt::BackButton:
        *out = {WM_XBUTTONDOWN, WM_XBUTTONUP, WM_XBUTTONDBLCLK, XBUTTON1};
        return true;
    case Qt::ForwardButton:
        *out = {WM_XBUTTONDOWN, WM_XBUTTONUP, WM_XBUTTONDBLCLK, XBUTTON2};
        return true;
    default:
        return false;
    }
}

unsigned long EventTimeMs(const QInputEvent* event) {
    // Events made without a time stamp fall back to the tick count.
    return event->timestamp() != 0 ? static_cast<unsigned long>(event->timestamp()) : karvo::GetTickCount();
}

// A press that follows the last one on the same window with the same button, soon
// enough and near enough, is a double click; the one after a double click is a press.
UINT DownOrDoubleClick(InputState& input, HWND target, const ButtonMessages& messages, unsigned long timeMs,
                       QPoint global) {
    const unsigned long interval = static_cast<unsigned long>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    // The metric is the full width of a box centred on the first click, so half of it counts to
    // each side: a width of 4 allows 2 pixels either way.
    const int halfWidth = GetSystemMetrics(SM_CXDOUBLECLK) / 2;
    const int halfHeight = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    const bool isDouble = input.lastClickWindow == target && input.lastClickMessage == messages.down &&
                          timeMs - input.lastClickTimeMs <= interval &&
                          std::abs(global.x() - input.lastClickPoint.x()) <= halfWidth &&
                          std::abs(global.y() - input.lastClickPoint.y()) <= halfHeight;
    if (isDouble) {
        // The stored time and point are still those of the first click, so without this reset a
        // third quick press could match them and become another double click.
        input.lastClickWindow = nullptr;
        return messages.doubleClick;
    }
    input.lastClickWindow = target;
    input.lastClickMessage = messages.down;
    input.lastClickTimeMs = timeMs;
    input.lastClickPoint = global;
    return messages.down;
}

}  // namespace

// Returns true when the event is used up here and false, with the event ignored, when Qt should
// offer it to the parent widget.
bool TranslateMouse(HostWidget& host, QMouseEvent* event) {
    QWidget* widget = host.Widget();
    // A disabled window gets no mouse input; Qt hands the event to the parent, as
    // Windows sends it to the parent of a disabled child.
    if (!widget->isEnabled()) return host.BaseEvent(event);
    ThreadContext& context = ThreadContext::Current();
    InputState& input = context.Input();
    // The input state is stored before any message goes out, so window code run from here already
    // finds the state of this event.
    input.modifiers = event->modifiers();
    input.buttons = event->buttons();
    const QPoint global = event->globalPosition().toPoint();
    NotePointerPosition(global.x(), global.y());
    event->accept();

    // A running caption drag swallows every mouse event. It ends on a button release, or on the
    // first event without the left button, so a release that never arrived cannot leave the window
    // stuck to the pointer.
    if (input.dragWindow) {
        if (event->type() == QEvent::MouseMove && (event->buttons() & Qt::LeftButton)) {
            // The offset is the pointer's place within the window: a pointer at (500, 300) with
            // offset (40, 10) puts the window at (460, 290).
            const QPoint origin = global - input.dragOffset;
            ::SetWindowPos(input.dragWindow, nullptr, origin.x(), origin.y(), 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        } else if (event->type() == QEvent::MouseButtonRelease || !(event->buttons() & Qt::LeftButton)) {
            input.dragWindow = nullptr;
        }
        return true;
    }

    HWND target = host.Handle();
    // Another window's capture takes the event without a hit test, but only if that window has a
    // host here. The hit test below gets screen coordinates, unlike the mouse message sent later.
    if (input.capture && input.capture != target && HostOf(input.capture)) {
        target = input.capture;
    } else if (DispatchToWindow(context, target, WM_NCHITTEST, 0, MAKELPARAM(global.x(), global.y())) == HTTRANSPARENT) {
        // A window transparent to the pointer (a static without SS_NOTIFY): the parent gets it.
        event->ignore();
        return false;
    }
    // The hit test ran window code that may have destroyed the window, so the host is looked up
    // again by handle.
    HostWidget* targetHost = HostOf(target);
    if (!targetHost) return true;
    // Under capture the target is not the widget that got the event, so these coordinates can be
    // negative or beyond its size.
    const QPoint local = targetHost->Widget()->mapFromGlobal(global);

    UINT message = WM_MOUSEMOVE;
    WPARAM wParam = MouseKeyFlags(event->buttons(), event->modifiers());
    ButtonMessages buttons{};
    if (event->type() != QEvent::MouseMove) {
        if (!MessagesForButton(event->button(), &buttons)) return true;
        // A press of the forward button gives XBUTTON2 << 16 | MK_XBUTTON2, that is 0x00020040.
        if (buttons.xButton) wParam |= static_cast<WPARAM>(buttons.xButton) << 16;
        message = event->type() == QEvent::MouseButtonPress
                      ? DownOrDoubleClick(input, target, buttons, EventTimeMs(event), global)
                      : buttons.up;
    }
    PointerMovedOver(context, target, global);

    if (event->type() == QEvent::MouseButtonPress) {
        const HWND topLevel = TopLevelWindow(target);
        // Only a press outside the active top-level window asks about activation. The two "eat"
        // answers drop the press; any other answer lets it go on.
        if (topLevel && topLevel != HandleOfWidget(QApplication::activeWindow())) {
            const LRESULT activate = DispatchToWindow(context, target, WM_MOUSEACTIVATE,
                                                      reinterpret_cast<WPARAM>(topLevel), MAKELPARAM(HTCLIENT, message));
            if (activate == MA_ACTIVATEANDEAT || activate == MA_NOACTIVATEANDEAT) return true;
        }
    }

    MSG queued = MakeQueuedMessage(target, message, wParam, MAKELPARAM(local.x(), local.y()));
    queued.pt = POINT{global.x(), global.y()};
    DeliverQueuedMessage(context, queued);
    // Qt's implicit grab lasts until the last button is up, so while another button is held there
    // is nothing to take over.
    if (event->type() == QEvent::MouseButtonRelease && event->buttons() == Qt::NoButton) KeepCaptureAfterRelease(context);
    return true;
}

// The wheel message goes to the host that got the event, with no regard to capture and no hit
// test. Qt counts 120 per wheel notch, as Windows does, so the delta needs no scaling; a purely
// horizontal turn has a delta of 0 and is accepted without a message.
bool TranslateWheel(HostWidget& host, QWheelEvent* event) {
    if (!host.Widget()->isEnabled()) return host.BaseEvent(event);
    ThreadContext& context = ThreadContext::Current();
    const QPoint global = event->globalPosition().toPoint();
    const int delta = event->angleDelta().y();
    event->accept();
    if (delta == 0) return true;
    const WPARAM flags = MouseKeyFlags(event->buttons(), event->modifiers());
    // The cast keeps the sign in 16 bits: a delta of -120 becomes 0xFF88 in the high word, which
    // receivers read as a signed short.
    MSG queued = MakeQueuedMessage(host.Handle(), WM_MOUSEWHEEL, MAKEWPARAM(static_cast<WORD>(flags), static_cast<WORD>(delta)),
                                   MAKELPARAM(global.x(), global.y()));
    queued.pt = POINT{global.x(), global.y()};
    DeliverQueuedMessage(context, queued);
    return true;
}

void NotePointerEntered(HostWidget& host, QPoint global) {
    if (!host.Widget()->isEnabled()) return;
    PointerMovedOver(ThreadContext::Current(), host.Handle(), global);
}

// Unlike entering, leaving is noted for disabled windows too, so a window disabled under the
// pointer is still left properly.
void NotePointerLeft(HostWidget& host) { PointerLeft(ThreadContext::Current(), host.Handle()); }

}  // namespace kvwin::detail
