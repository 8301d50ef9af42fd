// Placing windows: SetWindowPos and its family, stacking, and rectangles in screen and
// client coordinates. The handle registry keeps every window's rectangle (top-level
// windows on the screen, children in their parent's client area), so the queries work
// from any thread.
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

#include "bridge/host_lifecycle.h"
#include "bridge/qt_convert.h"
#include "bridge/widget_host.h"
#include "bridge/window_ops.h"
#include "core/handle_registry.h"
#include "core/message_pump.h"
#include "core/thread_context.h"
#include "core/wnd_access.h"
#include "kvwin/styles.h"

namespace kvwin::detail {

namespace {

// A window without a host has its rectangle only in the registry; if there is no record either,
// the result is an empty rectangle at (0, 0).
QRect PlacementOf(Wnd& wnd) {
    if (HostWidget* host = WndAccess::Host(wnd)) return host->Widget()->geometry();
    QRect rect;
    HandleRegistry::Instance().WithRecord(wnd.GetSafeHwnd(), [&](const WindowRecord& record) { rect = ToQRect(record.rect); });
    return rect;
}

// The list runs from top to bottom. Removing hwnd first keeps it listed once: in A, B, C, moving A
// after C gives B, C, A. If the window to follow is not in the list, hwnd goes to the bottom.
void MoveInList(std::vector<HWND>& list, HWND hwnd, HWND after) {
    list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
    if (after == HWND_TOP) {
        list.insert(list.begin(), hwnd);
    } else if (after == HWND_BOTTOM) {
        list.push_back(hwnd);
    } else {
        auto it = std::find(list.begin(), list.end(), after);
        list.insert(it == list.end() ? list.end() : it + 1, hwnd);
    }
}

// The topmost pair changes an extended style bit, a child moves among its siblings, and a
// top-level window is raised or lowered as a whole.
void Restack(Wnd& wnd, HWND after) {
    const HWND hwnd = wnd.GetSafeHwnd();
    HostWidget* host = WndAccess::Host(wnd);
    if (after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
        const DWORD exStyle = after == HWND_TOPMOST ? (wnd.GetExStyle() | WS_EX_TOPMOST) : (wnd.GetExStyle() & ~WS_EX_TOPMOST);
        SetStyles(wnd, wnd.GetStyle(), exStyle);
        if (host) host->Widget()->raise();
    } else if (wnd.GetStyle() & WS_CHILD) {
        // The parent's child list and Qt's own stacking are separate records of the same order, so
        // both are changed here.
        if (Wnd* parent = Wnd::FromHandle(WndAccess::Parent(wnd))) MoveInList(WndAccess::Children(*parent), hwnd, after);
        if (host) {
            if (after == HWND_TOP) {
                host->Widget()->raise();
            } else if (after == HWND_BOTTOM) {
                host->Widget()->lower();
            } else if (HostWidget* above = HostOf(after)) {
                // The window given as "after" ends up above this one, hence stackUnder.
                host->Widget()->stackUnder(above->Widget());
            }
        }
    } else if (host) {
        if (after == HWND_BOTTOM) {
            host->Widget()->lower();
        } else {
            RaiseTopLevel(host->Widget());
        }
    }
    if (after != HWND_BOTTOM && after != HWND_NOTOPMOST) {
        HandleRegistry::Instance().Update(hwnd, [](WindowRecord& record) { record.zStamp = ZStampNow(); });
    }
}

// Works in a fixed order: stacking, geometry, WM_MOVE and WM_SIZE, showing or hiding, then
// activation. The handle is copied first because handlers run on the way may destroy wnd.
BOOL SetWindowPosOn(Wnd& wnd, HWND after, int x, int y, int width, int height, UINT flags) {
    const HWND hwnd = wnd.GetSafeHwnd();
    if (!(flags & SWP_NOZORDER)) Restack(wnd, after);
    // Starting from the present placement lets SWP_NOMOVE and SWP_NOSIZE each keep their part. A
    // negative width or height becomes 0.
    QRect next = PlacementOf(wnd);
    if (!(flags & SWP_NOMOVE)) next.moveTo(x, y);
    if (!(flags & SWP_NOSIZE)) next.setSize(QSize(std::max(width, 0), std::max(height, 0)));
    if (HostWidget* host = WndAccess::Host(wnd)) {
        if (host->Widget()->geometry() != next) host->Widget()->setGeometry(next);
    }
    // Only addresses are compared, so wnd is not touched if it is already gone. The same check
    // follows ReportPlacement, whose messages run window code too.
    if (Wnd::FromHandle(hwnd) != &wnd) return TRUE;   // destroyed by a handler of Qt's echo
    ReportPlacement(wnd, next.x(), next.y(), next.width(), next.height());
    if (Wnd::FromHandle(hwnd) != &wnd) return TRUE;
    // The visible bit is kept both in the window object and in the registry, and the two must
    // change together. Hiding wins if both flags are given.
    if (flags & SWP_HIDEWINDOW) {
        WndAccess::Style(wnd) &= ~WS_VISIBLE;
        HandleRegistry::Instance().Update(hwnd, [](WindowRecord& record) { record.style &= ~WS_VISIBLE; });
        if (HostWidget* host = WndAccess::Host(wnd)) host->Widget()->hide();
    } else if (flags & SWP_SHOWWINDOW) {
        WndAccess::Style(wnd) |= WS_VISIBLE;
        HandleRegistry::Instance().Update(hwnd, [](WindowRecord& record) {
            record.style |= WS_VISIBLE;
            record.zStamp = ZStampNow();
        });
        if (HostWidget* host = WndAccess::Host(wnd)) {
            PrepareTopLevelForShow(wnd);
            // Qt reads this attribute while showing, so it is set before show(), and set either
            // way so that an earlier call's choice does not linger.
            host->Widget()->setAttribute(Qt::WA_ShowWithoutActivating, (flags & SWP_NOACTIVATE) != 0);
            host->Widget()->show();
        }
    }
    const bool topLevel = !(wnd.GetStyle() & WS_CHILD);
    // Even a plain move or resize activates a visible top-level window unless SWP_NOACTIVATE is
    // given.
    if (topLevel && !(flags & SWP_NOACTIVATE) && (wnd.GetStyle() & WS_VISIBLE) && WndAccess::Host(wnd)) {
        ::SetActiveWindow(hwnd);
    }
    return TRUE;
}

// The screen origin of a window's client area, composed up the parent chain; false for
// a stale handle.
bool ScreenOrigin(HWND hwnd, QPoint* origin, QSize* size) {
    if (hwnd == DesktopHandle()) {
        QScreen* screen = QGuiApplication::primaryScreen();
        *origin = QPoint(0, 0);
        *size = screen ? screen->geometry().size() : QSize();
        return true;
    }
    // A window with a host on this thread is answered by Qt; the others are worked out from the
    // registry below.
    if (Wnd* wnd = Wnd::FromHandle(hwnd)) {
        if (HostWidget* host = WndAccess::Host(*wnd)) {
            *origin = host->Widget()->mapToGlobal(QPoint(0, 0));
            *size = host->Widget()->size();
            return true;
        }
    }
    QPoint total;
    bool found = false;
    bool first = true;
    // Each child adds its place in its parent: a child at (10, 20) in a top-level window at (100,
    // 50) gives (110, 70). The climb stops at the first window without WS_CHILD, whose rectangle
    // is already in screen coordinates. The size is taken in the first round only, from the window
    // asked about.
    for (HWND current = hwnd; current;) {
        HWND parent = nullptr;
        const bool known = HandleRegistry::Instance().WithRecord(current, [&](const WindowRecord& record) {
            total += QPoint(record.rect.left, record.rect.top);
            if (first) *size = QSize(record.rect.right - record.rect.left, record.rect.bottom - record.rect.top);
            if (record.style & WS_CHILD) parent = record.parent;
        });
        if (!known) return found;
        found = true;
        first = false;
        current = parent;
    }
    *origin = total;
    return found;
}

}  // namespace

void ReportPlacement(Wnd& wnd, int x, int y, int width, int height) {
    const HWND hwnd = wnd.GetSafeHwnd();
    // The registry is updated before any message goes out, so a WM_MOVE or WM_SIZE handler that
    // asks for the rectangle gets the new one.
    HandleRegistry::Instance().Update(hwnd, [&](WindowRecord& record) { record.rect = RECT{x, y, x + width, y + height}; });
    ThreadContext& context = ThreadContext::Current();
    POINT& origin = WndAccess::ReportedOrigin(wnd);
    if (origin.x != x || origin.y != y) {
        // Stored before the dispatch, so a nested call from the handler with the same place does
        // not send WM_MOVE again.
        origin = POINT{x, y};
        DispatchToWindow(context, hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    }
    // The WM_MOVE handler may have destroyed the window, so its reported size is read only after
    // this check.
    Wnd* still = Wnd::FromHandle(hwnd);
    if (still != &wnd) return;
    SIZE& size = WndAccess::ReportedSize(wnd);
    if (size.cx != width || size.cy != height) {
        size = SIZE{width, height};
        DispatchToWindow(context, hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(width), static_cast<WORD>(height)));
    }
}

}  // namespace kvwin::detail

using kvwin::Wnd;
using kvwin::detail::OnWindowThread;

// Returns FALSE when the handle leads to no window on its thread.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    return OnWindowThread(hwnd, FALSE, [&](Wnd& wnd) {
        return kvwin::detail::SetWindowPosOn(wnd, insertAfter, x, y, width, height, flags);
    });
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    // nullptr equals HWND_TOP, so without SWP_NOZORDER each move would also raise the window.
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : static_cast<UINT>(SWP_NOREDRAW)));
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
    QPoint origin;
    QSize size;
    if (!rect || !kvwin::detail::ScreenOrigin(hwnd, &origin, &size)) return FALSE;
    *rect = kvwin::detail::ToRect(QRect(origin, size));
    return TRUE;
}

// Has the same size as GetWindowRect, moved to (0, 0): no frame or caption is counted.
BOOL GetClientRect(HWND hwnd, RECT* rect) {
    QPoint origin;
    QSize size;
    if (!rect || !kvwin::detail::ScreenOrigin(hwnd, &origin, &size)) return FALSE;
    *rect = RECT{0, 0, size.width(), size.height()};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point) {
    QPoint origin;
    QSize size;
    if (!point || !kvwin::detail::ScreenOrigin(hwnd, &origin, &size)) return FALSE;
    point->x += origin.x();
    point->y += origin.y();
    return TRUE;
}

// The inverse of ClientToScreen: with the origin at (110, 70), screen point (115, 75) becomes (5,
// 5).
BOOL ScreenToClient(HWND hwnd, POINT* point) {
    QPoint origin;
    QSize size;
    if (!point || !kvwin::detail::ScreenOrigin(hwnd, &origin, &size)) return FALSE;
    point->x -= origin.x();
    point->y -= origin.y();
    return TRUE;
}

// A null handle stands for the screen, with origin (0, 0). Both handles are resolved before any
// point changes, so a failure leaves the points as they were. A result of 0 can mean failure or
// equal origins.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
    QPoint fromOrigin;
    QPoint toOrigin;
    QSize size;
    if (from && !kvwin::detail::ScreenOrigin(from, &fromOrigin, &size)) return 0;
    if (to && !kvwin::detail::ScreenOrigin(to, &toOrigin, &size)) return 0;
    const QPoint offset = fromOrigin - toOrigin;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += offset.x();
        points[i].y += offset.y();
    }
    // Packs x in the low word and y in the high one: an offset of (-10, -20) gives 0xFFECFFF6.
    return static_cast<int>(MAKELONG(static_cast<WORD>(offset.x()), static_cast<WORD>(offset.y())));
}
