// How layered windows and their children reach the screen. A window showing frames shows
// the newest frame and nothing else: its children are covered by it, as on Windows, where
// the kit's controls draw themselves into their page's frame. A window showing its own
// painting paints into a picture first, so its colour key can be taken out.
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include "bridge/layered_surface.h"
#include "bridge/layered_window.h"
#include "bridge/widget_host.h"
#include "kvwin/layered.h"

namespace kvwin::detail {

namespace {

bool ShowsFrames(const LayeredSurface& surface) { return surface.CurrentMode() != LayeredSurface::Mode::Attributes; }

// The part of the frame that lies under a child, or transparency where there is none.
void PaintFrameOverChild(QWidget* child, const QImage* shown, const QRegion& region) {
    QPainter painter(child);
    painter.setClipRegion(region);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(child->rect(), Qt::transparent);
    if (shown) painter.drawImage(-child->mapTo(child->window(), QPoint(0, 0)), *shown);
}

void PaintKeyed(QWidget* widget, QImage& picture, const LayeredSurface& surface, const QPaintEvent* event) {
    const QRect area = event->rect() & picture.rect();
    if (area.isEmpty()) return;
    const LayeredSurface::Attributes attributes = surface.CurrentAttributes();
    if (attributes.flags & LWA_COLORKEY) {
        // Only the painted part, through a view on the same pixels.
        QImage part(picture.bits() + area.y() * picture.bytesPerLine() + area.x() * 4, area.width(), area.height(),
                    picture.bytesPerLine(), QImage::Format_ARGB32_Premultiplied);
        kvgdi::KeyOutColor(part, attributes.colorKey);
    }
    QPainter painter(widget);
    painter.setClipRegion(event->region());
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(area, picture, area);
}

}  // namespace

LayeredPaint BeginLayeredPaint(HostWidget& host, QPaintEvent* event) {
    LayeredPaint paint;
    QWidget* widget = host.Widget();
    if (widget->isWindow()) {
        if (!host.Layered()) return paint;
        paint.surface = host.Layered();
        if (ShowsFrames(*paint.surface)) {
            paint.kind = LayeredPaint::Kind::Frame;
            return paint;
        }
        paint.kind = LayeredPaint::Kind::Keyed;
        QImage& picture = paint.surface->Scratch(widget->size());
        QPainter clear(&picture);
        clear.setCompositionMode(QPainter::CompositionMode_Source);
        clear.fillRect(event->rect(), Qt::transparent);
        paint.target = &picture;
        return paint;
    }
    auto* top = dynamic_cast<HostWidget*>(widget->window());
    if (!top || !top->Layered() || !ShowsFrames(*top->Layered())) return paint;
    paint.kind = LayeredPaint::Kind::FrameChild;
    paint.surface = top->Layered();
    return paint;
}

void EndLayeredPaint(HostWidget& host, const LayeredPaint& paint, QPaintEvent* event) {
    QWidget* widget = host.Widget();
    switch (paint.kind) {
    case LayeredPaint::Kind::None:
        return;
    case LayeredPaint::Kind::Frame: {
        QPainter painter(widget);
        painter.setClipRegion(event->region());
        kvgdi::PaintNewestFrame(painter, paint.surface->Frame(), widget->size());
        return;
    }
    case LayeredPaint::Kind::FrameChild:
        PaintFrameOverChild(widget, paint.surface->Frame().Shown(), event->region());
        return;
    case LayeredPaint::Kind::Keyed:
        PaintKeyed(widget, *paint.target, *paint.surface, event);
        return;
    }
}

}  // namespace kvwin::detail
