// Qt paint events as WM_ERASEBKGND (when erasing is due) and WM_PAINT, and the
// invalidation functions that decide when erasing is due.
#include "bridge/paint_bridge.h"

#include <QPaintEvent>
#include <QPainter>

#include "bridge/layered_window.h"
#include "bridge/qt_convert.h"
#include "bridge/widget_host.h"
#include "core/message_pump.h"
#include "core/thread_context.h"
#include "kvgdi/window_dc.h"
#include "kvwin/gdi_bridge.h"
#include "kvwin/messages.h"
#include "kvwin/paint.h"
#include "kvwin/styles.h"
#include "kvwin/window_api.h"

namespace kvwin::detail {

namespace {

thread_local PaintScope* t_paints = nullptr;

}  // namespace

PaintScope* ActivePaint(HWND hwnd) {
    for (PaintScope* scope = t_paints; scope; scope = scope->outer) {
        if (scope->host->Handle() == hwnd) return scope;
    }
    return nullptr;
}

HDC OpenPaintDc(PaintScope& scope) {
    if (!scope.painter) {
        scope.painter = scope.target ? new QPainter(scope.target) : new QPainter(scope.host->Widget());
        scope.painter->setClipRegion(scope.event->region());
        scope.dc = kvgdi::OpenPainterDc(scope.painter);
    }
    return scope.dc;
}

void ClosePaintDc(PaintScope& scope) {
    if (!scope.painter) return;
    if (scope.dc) kvgdi::ClosePainterDc(scope.dc);
    scope.dc = nullptr;
    delete scope.painter;
    scope.painter = nullptr;
}

void HostWidget::Paint(QPaintEvent* event) {
    if (!m_wnd) {
        BasePaint(event);
        return;
    }
    const LayeredPaint layered = BeginLayeredPaint(*this, event);
    // Erasing comes first unless every invalidation since the last paint asked not to
    // erase; paints Qt starts by itself (showing, exposing) always erase.
    const bool erase = m_eraseRequested || !m_onlyOwnInvalidation;
    // Under a layered frame a window gets paint messages only when owed them (invalidated,
    // shown, resized), not each time a new frame repaints what lies under it: its painting
    // is not seen, and a control that answers WM_PAINT by drawing into its page's frame
    // would otherwise start the next frame, and so on.
    const bool owed = m_paintDue || m_onlyOwnInvalidation;
    const bool underFrame = layered.kind == LayeredPaint::Kind::Frame || layered.kind == LayeredPaint::Kind::FrameChild;
    m_eraseRequested = false;
    m_onlyOwnInvalidation = false;
    m_paintDue = false;
    m_invalid = QRegion();
    if (owed || !underFrame) {
        PaintScope scope{this, event};
        scope.target = layered.target;
        scope.outer = t_paints;
        t_paints = &scope;
        ThreadContext& context = ThreadContext::Current();
        const HWND hwnd = m_handle;
        if (erase) {
            const HDC dc = OpenPaintDc(scope);
            scope.erased = DispatchToWindow(context, hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) != 0;
            ClosePaintDc(scope);
        }
        if (context.FindWindowObject(hwnd)) DispatchToWindow(context, hwnd, WM_PAINT, 0, 0);
        ClosePaintDc(scope);
        t_paints = scope.outer;
    }
    EndLayeredPaint(*this, layered, event);
}

}  // namespace kvwin::detail

using kvwin::detail::HostOf;
using kvwin::detail::HostWidget;
using kvwin::detail::PaintScope;

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
    if (!paint) return nullptr;
    *paint = PAINTSTRUCT{};
    PaintScope* scope = kvwin::detail::ActivePaint(hwnd);
    if (!scope) return nullptr;
    paint->hdc = kvwin::detail::OpenPaintDc(*scope);
    paint->fErase = scope->erased ? FALSE : TRUE;
    paint->rcPaint = kvwin::detail::ToRect(scope->event->rect());
    return paint->hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* /*paint*/) {
    if (PaintScope* scope = kvwin::detail::ActivePaint(hwnd)) kvwin::detail::ClosePaintDc(*scope);
    return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    HostWidget* host = HostOf(hwnd);
    if (!host) return kvwin::detail::ThreadContext::CurrentIfAny() && ::IsWindow(hwnd) ? TRUE : FALSE;
    QWidget* widget = host->Widget();
    const QRect area = rect ? kvwin::detail::ToQRect(*rect) : widget->rect();
    host->Invalid() += area;
    if (erase) host->EraseRequested() = true;
    host->OnlyOwnInvalidation() = true;
    widget->update(area);
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
    HostWidget* host = HostOf(hwnd);
    if (!host) return FALSE;
    if (!host->Invalid().isEmpty()) host->Widget()->repaint(host->Invalid());
    return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, const void* region, UINT flags) {
    if (region) return FALSE;
    HostWidget* host = HostOf(hwnd);
    if (!host) return FALSE;
    QWidget* widget = host->Widget();
    const QRect area = rect ? kvwin::detail::ToQRect(*rect) : widget->rect();
    if (flags & RDW_VALIDATE) host->Invalid() = QRegion();
    if (flags & (RDW_INVALIDATE | RDW_INTERNALPAINT)) {
        if (flags & RDW_INVALIDATE) {
            host->Invalid() += area;
            if (flags & RDW_ERASE) host->EraseRequested() = true;
        } else if (host->Invalid().isEmpty()) {
            // A paint message without an invalid area: the whole window is offered.
            host->Invalid() += widget->rect();
        }
        host->OnlyOwnInvalidation() = true;
        widget->update(host->Invalid().boundingRect());
    }
    if ((flags & (RDW_UPDATENOW | RDW_ERASENOW)) && !host->Invalid().isEmpty()) widget->repaint(host->Invalid());
    return TRUE;
}

namespace kvwin {

QPainter* CurrentPaintPainter(HWND hwnd) {
    detail::PaintScope* scope = detail::ActivePaint(hwnd);
    if (!scope) return nullptr;
    detail::OpenPaintDc(*scope);
    return scope->painter;
}

bool ResolveFont(HFONT font, QFont* out) { return kvgdi::ResolveGdiFont(font, out); }

}  // namespace kvwin
