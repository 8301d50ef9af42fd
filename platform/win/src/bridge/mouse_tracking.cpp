/*
 * Turns pointer movement into leave, hover and capture messages for one thread's windows, with all
 * state in the InputState of its ThreadContext. PointerMovedOver and PointerLeft keep underPointer
 * current, and that field decides whether TrackMouseEvent can arm a request and when an armed one
 * ends. Leave and hover are one-shot: the tracked handle is cleared as the message is posted, so a
 * window has to ask again. Holding the capture delays a window's leave until ReleaseCapture.
 */
#include "bridge/mouse_tracking.h"

#include <QCursor>
#include <QGuiApplication>
#include <QWindow>

#include "bridge/input_state.h"
#include "bridge/widget_host.h"
#include "core/dispatcher.h"
#include "core/message_pump.h"
#include "core/thread_context.h"
#include "kvwin/messages.h"
#include "kvwin/queue.h"
#include "kvwin/window_api.h"

namespace kvwin::detail {

namespace {

// The rectangle the pointer may wander in while hovering.
constexpr int kHoverWidth = 4;
constexpr int kHoverHeight = 4;


void PostLeave(InputState& input) {
    const HWND left = input.leaveTracked;
    input.leaveTracked = nullptr;
    if (left) ::PostMessage(left, WM_MOUSELEAVE, 0, 0);
}

}  // namespace

QPoint LastPointerPosition() {
    const POINT pointer = NotedPointerPosition();
    return QPoint(pointer.x, pointer.y);
}

// Stops only the timer. hoverTracked stays set so that StartHover can restart the wait for the
// same window; callers that end the tracking clear it themselves.
void StopHover(ThreadContext& context) {
    InputState& input = context.Input();
    if (input.hoverTimer) {
        if (Dispatcher* dispatcher = context.DispatcherIfAny()) dispatcher->StopInternalTimer(input.hoverTimer);
        input.hoverTimer = 0;
    }
}

namespace {

// Runs once the pointer has stayed inside hoverRect for the hover time. The tracking is cleared
// even when the window no longer has a host, and the held buttons are read now, not when the wait
// began.
void HoverElapsed(ThreadContext& context) {
    InputState& input = context.Input();
    input.hoverTimer = 0;
    const HWND hovered = input.hoverTracked;
    input.hoverTracked = nullptr;
    HostWidget* host = HostOf(hovered);
    if (!host) return;
    const QPoint local = host->Widget()->mapFromGlobal(LastPointerPosition());
    WPARAM flags = 0;
    const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
    if (buttons & Qt::LeftButton) flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton) flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) flags |= MK_MBUTTON;
    ::PostMessage(hovered, WM_MOUSEHOVER, flags, MAKELPARAM(local.x(), local.y()));
}

}  // namespace

// Begins the wait anew around a point. hoverTimeMs must be set before the call, and the timer's
// callback holds the context by reference, so the context must outlive the timer.
void StartHover(ThreadContext& context, QPoint global) {
    InputState& input = context.Input();
    StopHover(context);
    // The extra pixel centres the rectangle: around (100, 50) it covers x 98 to 102 and y 48 to
    // 52, so a move to x 103 restarts the wait.
    input.hoverRect = QRect(global.x() - kHoverWidth / 2, global.y() - kHoverHeight / 2, kHoverWidth + 1, kHoverHeight + 1);
    input.hoverTimer = context.EnsureDispatcher().StartInternalTimer(static_cast<int>(input.hoverTimeMs),
                                                                     [&context] { HoverElapsed(context); });
}

// The position is noted on every call, even within the same window, because HoverElapsed and
// GetCursorPos read it later. A change of window ends the previous one's tracking; within one
// window only a move out of hoverRect matters.
void PointerMovedOver(ThreadContext& context, HWND hwnd, QPoint global) {
    InputState& input = context.Input();
    NotePointerPosition(global.x(), global.y());
    if (input.underPointer != hwnd) {
        const HWND previous = input.underPointer;
        input.underPointer = hwnd;
        // The pointer over a child is no longer over its parent's client area.
        if (previous && input.leaveTracked == previous && input.capture != previous) PostLeave(input);
        // Unlike leave, hover ends here without a message and whether or not the window holds the
        // capture.
        if (previous && input.hoverTracked == previous) {
            StopHover(context);
            input.hoverTracked = nullptr;
        }
    }
    if (input.hoverTracked == hwnd && !input.hoverRect.contains(global)) StartHover(context, global);
}

// Ignored when another window is already under the pointer: PointerMovedOver has then settled this
// window's tracking, and clearing underPointer would lose the newer window.
void PointerLeft(ThreadContext& context, HWND hwnd) {
    InputState& input = context.Input();
    if (input.underPointer != hwnd) return;
    input.underPointer = nullptr;
    if (input.leaveTracked == hwnd && input.capture != hwnd) PostLeave(input);
    if (input.hoverTracked == hwnd) {
        StopHover(context);
        input.hoverTracked = nullptr;
    }
}

void StartCaptionDrag(HWND hwnd) {
    HostWidget* host = HostOf(hwnd);
    if (!host) return;
    // A move asked for once the button is up again (the request is posted, and a quick
    // click ends first) ends at once, as on Windows: the window manager would take it up
    // with no button held and move the window with the pointer until the next click.
    if (!(ThreadContext::Current().Input().buttons & Qt::LeftButton)) return;
    QWidget* topLevel = host->Widget()->window();
    // The window manager moves the window when it can; otherwise the pointer's moves do.
    if (topLevel->windowHandle() && topLevel->windowHandle()->startSystemMove()) return;
    InputState& input = ThreadContext::Current().Input();
    input.dragWindow = HandleOfWidget(topLevel);
    // With the pointer at (500, 310) and the window at (400, 300) the offset is (100, 10); a later
    // pointer position minus it is the origin that keeps the same spot under the pointer.
    input.dragOffset = LastPointerPosition() - topLevel->geometry().topLeft();
}

// Completes a SetCapture made while a button was down. That call left captureGrabbed false and
// relied on Qt's implicit grab, which ends with the buttons, so the widget takes an explicit grab
// here.
void KeepCaptureAfterRelease(ThreadContext& context) {
    InputState& input = context.Input();
    if (!input.capture || input.captureGrabbed) return;
    if (HostWidget* host = HostOf(input.capture)) {
        host->Widget()->grabMouse();
        input.captureGrabbed = true;
    }
}

// Clears a window from the input state silently: no capture change, leave or hover message goes
// out. The grab is released only if HostOf still finds the widget, but the fields are cleared
// either way.
void ForgetInputWindow(ThreadContext& context, HWND hwnd) {
    InputState& input = context.Input();
    if (input.capture == hwnd) {
        if (input.captureGrabbed) {
            if (HostWidget* host = HostOf(hwnd)) host->Widget()->releaseMouse();
        }
        input.capture = nullptr;
        input.captureGrabbed = false;
    }
    if (input.leaveTracked == hwnd) input.leaveTracked = nullptr;
    if (input.hoverTracked == hwnd) {
        StopHover(context);
        input.hoverTracked = nullptr;
    }
    if (input.underPointer == hwnd) input.underPointer = nullptr;
    if (input.focus == hwnd) input.focus = nullptr;
    if (input.active == hwnd) input.active = nullptr;
    if (input.lastClickWindow == hwnd) input.lastClickWindow = nullptr;
    if (input.dragWindow == hwnd) input.dragWindow = nullptr;
}

}  // namespace kvwin::detail

using kvwin::detail::HostOf;
using kvwin::detail::InputState;
using kvwin::detail::ThreadContext;

// Returns the previous capture window. Null can also mean that hwnd has no host, and then the
// existing capture is left untouched.
HWND SetCapture(HWND hwnd) {
    ThreadContext& context = ThreadContext::Current();
    InputState& input = context.Input();
    kvwin::detail::HostWidget* host = HostOf(hwnd);
    if (!host) return nullptr;
    const HWND previous = input.capture;
    if (previous == hwnd) return previous;
    if (input.captureGrabbed) {
        if (kvwin::detail::HostWidget* old = HostOf(previous)) old->Widget()->releaseMouse();
        input.captureGrabbed = false;
    }
    input.capture = hwnd;
    // While a button is down Qt's implicit grab already brings every move here.
    if (QGuiApplication::mouseButtons() == Qt::NoButton) {
        host->Widget()->grabMouse();
        input.captureGrabbed = true;
    }
    // Sent last, when input.capture already names the new window, so a handler that calls
    // GetCapture sees the new owner. The local copy keeps the return value right whatever the
    // handler changes.
    if (previous) kvwin::detail::DispatchToWindow(context, previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return previous;
}

BOOL ReleaseCapture() {
    ThreadContext& context = ThreadContext::Current();
    InputState& input = context.Input();
    const HWND previous = input.capture;
    if (!previous) return TRUE;
    if (input.captureGrabbed) {
        if (kvwin::detail::HostWidget* host = HostOf(previous)) host->Widget()->releaseMouse();
    }
    // Cleared before WM_CAPTURECHANGED is dispatched, so a handler that calls ReleaseCapture again
    // finds no capture and returns at once instead of recursing.
    input.capture = nullptr;
    input.captureGrabbed = false;
    kvwin::detail::DispatchToWindow(context, previous, WM_CAPTURECHANGED, 0, 0);
    // A tracked window the pointer left while it held the capture hears of it now.
    if (input.leaveTracked == previous && input.underPointer != previous) {
        input.leaveTracked = nullptr;
        ::PostMessage(previous, WM_MOUSELEAVE, 0, 0);
    }
    return TRUE;
}

HWND GetCapture() {
    ThreadContext* context = ThreadContext::CurrentIfAny();
    return context ? context->Input().capture : nullptr;
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* track) {
    if (!track || track->cbSize < sizeof(TRACKMOUSEEVENT)) return FALSE;
    ThreadContext& context = ThreadContext::Current();
    InputState& input = context.Input();
    if (track->dwFlags & TME_QUERY) {
        track->dwFlags = 0;
        if (input.leaveTracked) track->dwFlags |= TME_LEAVE;
        if (input.hoverTracked) track->dwFlags |= TME_HOVER;
        // Leave and hover may be tracked for different windows, but the structure has room for one
        // handle; the leave window comes first.
        track->hwndTrack = input.leaveTracked ? input.leaveTracked : input.hoverTracked;
        track->dwHoverTime = input.hoverTimeMs;
        return TRUE;
    }
    const HWND hwnd = track->hwndTrack;
    if (!HostOf(hwnd)) return FALSE;
    // A cancel touches only requests this window made itself; with nothing to cancel it still
    // returns TRUE.
    if (track->dwFlags & TME_CANCEL) {
        if ((track->dwFlags & TME_LEAVE) && input.leaveTracked == hwnd) input.leaveTracked = nullptr;
        if ((track->dwFlags & TME_HOVER) && input.hoverTracked == hwnd) {
            kvwin::detail::StopHover(context);
            input.hoverTracked = nullptr;
        }
        return TRUE;
    }
    if (track->dwFlags & TME_LEAVE) {
        // Asked while the pointer is elsewhere, the leave comes at once.
        if (input.underPointer != hwnd) {
            ::PostMessage(hwnd, WM_MOUSELEAVE, 0, 0);
        } else {
            input.leaveTracked = hwnd;
        }
    }
    // A hover asked for while the pointer is elsewhere arms nothing, yet the call succeeds.
    if ((track->dwFlags & TME_HOVER) && input.underPointer == hwnd) {
        input.hoverTracked = hwnd;
        input.hoverTimeMs = track->dwHoverTime == HOVER_DEFAULT ? kvwin::detail::kHoverTimeMs : track->dwHoverTime;
        kvwin::detail::StartHover(context, kvwin::detail::LastPointerPosition());
    }
    return TRUE;
}

BOOL GetCursorPos(POINT* point) {
    if (!point) return FALSE;
    *point = kvwin::detail::NotedPointerPosition();
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    // Noted here as well, so GetCursorPos gives the new position at once without waiting for Qt to
    // report a move.
    kvwin::detail::NotePointerPosition(x, y);
    QCursor::setPos(x, y);
    return TRUE;
}
