// Layered windows: the style, UpdateLayeredWindow and SetLayeredWindowAttributes, and the
// note that brings a present to the window's thread.
#include "bridge/layered_window.h"

#include <QWidget>

#include "bridge/layered_surface.h"
#include "bridge/qt_convert.h"
#include "bridge/widget_host.h"
#include "core/handle_registry.h"
#include "core/thread_context.h"
#include "core/wnd_access.h"
#include "kvgdi/gdi_objects.h"
#include "kvwin/layered.h"
#include "kvwin/styles.h"
#include "kvwin/window_api.h"
#include "kvwin/wnd.h"

namespace kvwin::detail {

namespace {

struct LayeredTarget {
    std::shared_ptr<LayeredSurface> surface;
    QRect rect;   // the window's rectangle on the screen now
};

// Any thread: the surface of a layered window and where the window is.
LayeredTarget FindLayeredTarget(HWND hwnd) {
    LayeredTarget target;
    HandleRegistry::Instance().WithRecord(hwnd, [&](const WindowRecord& record) {
        target.surface = record.layered;
        target.rect = ToQRect(record.rect);
    });
    return target;
}

void ApplyOpacity(QWidget* widget, const LayeredSurface& surface) {
    const LayeredSurface::Attributes attributes = surface.CurrentAttributes();
    const qreal opacity = (attributes.flags & LWA_ALPHA) ? attributes.alpha / 255.0 : 1.0;
    if (widget->windowOpacity() != opacity) widget->setWindowOpacity(opacity);
}

// On the window's thread: moves the window where a present asked, applies the constant
// alpha, and has the widget paint.
void ApplyLayeredUpdate(Wnd& wnd) {
    HostWidget* host = WndAccess::Host(wnd);
    if (!host || !host->Layered()) return;
    LayeredSurface& surface = *host->Layered();
    if (std::optional<QRect> geometry = surface.TakeUpdate()) {
        ::SetWindowPos(wnd.GetSafeHwnd(), nullptr, geometry->x(), geometry->y(), geometry->width(), geometry->height(),
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (WndAccess::Host(wnd) != host) return;   // the move destroyed the window
    ApplyOpacity(host->Widget(), surface);
    host->Widget()->update();
}

}  // namespace

bool ApplyLayeredStyle(Wnd& wnd) {
    HostWidget* host = WndAccess::Host(wnd);
    if (!host) return false;
    const bool layered = (wnd.GetExStyle() & WS_EX_LAYERED) && !(wnd.GetStyle() & WS_CHILD);
    if (layered == (host->Layered() != nullptr)) return false;
    const HWND hwnd = wnd.GetSafeHwnd();
    // A fresh surface each time the style is set: presents and attributes start over.
    std::shared_ptr<LayeredSurface> surface;
    if (layered) surface = std::make_shared<LayeredSurface>(hwnd, ThreadContext::CurrentShared());
    host->SetLayered(surface);
    HandleRegistry::Instance().Update(hwnd, [&](WindowRecord& record) { record.layered = surface; });
    QWidget* widget = host->Widget();
    widget->setAttribute(Qt::WA_TranslucentBackground, layered);
    if (!layered) {
        // The translucent background took the system background away; a plain window has it.
        widget->setAttribute(Qt::WA_NoSystemBackground, false);
        if (widget->windowOpacity() != 1.0) widget->setWindowOpacity(1.0);
    }
    widget->update();
    return true;
}

void HandleLayeredUpdate(ThreadContext& context, HWND hwnd) {
    if (Wnd* wnd = context.FindWindowObject(hwnd)) ApplyLayeredUpdate(*wnd);
}

}  // namespace kvwin::detail

using kvwin::Wnd;
using kvwin::detail::LayeredSurface;

BOOL UpdateLayeredWindow(HWND hwnd, HDC /*destination*/, const POINT* position, const SIZE* size, HDC source,
                         const POINT* sourceOrigin, COLORREF colorKey, const BLENDFUNCTION* blend, DWORD flags) {
    if ((flags & ~(ULW_COLORKEY | ULW_ALPHA | ULW_OPAQUE)) != 0) return FALSE;
    if ((flags & ULW_ALPHA) && !blend) return FALSE;
    if (size && (size->cx <= 0 || size->cy <= 0)) return FALSE;
    // The size is the picture's: without a picture there is nothing to size the window by.
    if (size && !source) return FALSE;
    const kvwin::detail::LayeredTarget target = kvwin::detail::FindLayeredTarget(hwnd);
    if (!target.surface || target.surface->CurrentMode() == LayeredSurface::Mode::Attributes) return FALSE;
    const QRect place(position ? QPoint(position->x, position->y) : target.rect.topLeft(),
                      size ? QSize(size->cx, size->cy) : target.rect.size());
    if (source) {
        const QImage* image = source->GetImage();
        const QPoint origin = sourceOrigin ? QPoint(sourceOrigin->x, sourceOrigin->y) : QPoint(0, 0);
        if (!image || !target.surface->Present(*image, origin, place.size(), kvgdi::LayeredBlend::From(flags, colorKey, blend)))
            return FALSE;
    }
    if (place != target.rect) {
        // Moved at once on the window's own thread, as Windows does; another thread (a
        // drawing thread) never waits for the window's thread, so it asks by the note.
        if (Wnd::FromHandle(hwnd)) {
            ::SetWindowPos(hwnd, nullptr, place.x(), place.y(), place.width(), place.height(), SWP_NOZORDER | SWP_NOACTIVATE);
        } else {
            target.surface->RequestGeometry(place);
        }
    }
    return TRUE;
}

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF colorKey, BYTE alpha, DWORD flags) {
    const kvwin::detail::LayeredTarget target = kvwin::detail::FindLayeredTarget(hwnd);
    if (!target.surface) return FALSE;
    target.surface->SetAttributes(LayeredSurface::Attributes{flags & (LWA_COLORKEY | LWA_ALPHA), colorKey, alpha});
    // On the window's thread the change shows at once; elsewhere the note brings it.
    if (Wnd* wnd = Wnd::FromHandle(hwnd)) kvwin::detail::ApplyLayeredUpdate(*wnd);
    return TRUE;
}
