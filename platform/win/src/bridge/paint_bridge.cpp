// Qt paint events as WM_ERASEBKGND (when erasing is due) and WM_PAINT, and the
// invalidation functions that decide when erasing is due.
#include "bridge/paint_bridge.h"

#include <QPaintEvent>
#include <QPainter>

#include "bridge/qt_convert.h"
#include "bridge/widget_host.h"
#include "core/message_pump.h"
#include "core/thread_context.h"
#include "kvwin/gdi_bridge.h"
#include "kvwin/messages.h"
#include "kvwin/paint.h"
#include "kvwin/styles.h"
#include "kvwin/window_api.h"

namespace kvwin::detail {

namespace {

PaintDcHooks g_dcHooks{};          // set once at start by the drawing layer
FontResolver g_fontResolver = nullptr;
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
        scope.painter = new QPainter(scope.host->Widget());
        scope.painter->setClipRegion(scope.event->region());
        if (g_dcHooks.open) scope.dc = g_dcHooks.open(scope.painter);
    }
    return scope.dc;
}

void ClosePaintDc(PaintScope& scope) {
    if (!scope.painter) return;
    if (scope.dc && g_dcHooks.close) g_dcHooks.close(scope.dc);
    scope.dc = nullptr;
    delete scope.painter;
    scope.painter = nullptr;
}

void HostWidget::Paint(QPaintEvent* event) {
    if (!m_wnd) {
        BasePaint(event);
        return;
    }
    // Erasing comes first unless every invalidation since the last paint asked not to
    // erase; paints Qt starts by itself (showing, exposing) always erase.
    const bool erase = m_eraseRequested || !m_onlyOwnInvalidation;
    m_eraseRequested = false;
    m_onlyOwnInvalidation = false;
    m_invalid = QRegion();
    PaintScope scope{this, event};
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

void SetPaintDcHooks(const PaintDcHooks& hooks) { detail::g_dcHooks = hooks; }

QPainter* CurrentPaintPainter(HWND hwnd) {
    detail::PaintScope* scope = detail::ActivePaint(hwnd);
    if (!scope) return nullptr;
    detail::OpenPaintDc(*scope);
    return scope->painter;
}

void SetFontResolver(FontResolver resolver) { detail::g_fontResolver = resolver; }

bool ResolveFont(HFONT font, QFont* out) { return font && detail::g_fontResolver && detail::g_fontResolver(font, out); }

}  // namespace kvwin
