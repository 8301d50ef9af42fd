// Device contexts over a window's painter, and GDI fonts for controls.
#include "kvgdi/window_dc.h"

#include "kvgdi/gdi_objects.h"

namespace kvgdi {

HDC OpenPainterDc(QPainter* painter) {
    if (painter == nullptr || !painter->isActive() || painter->device() == nullptr) return nullptr;
    const QPaintDevice* device = painter->device();
    return new HDC__(*painter, QSize(device->width(), device->height()));
}

void ClosePainterDc(HDC dc) { delete dc; }

bool ResolveGdiFont(HFONT font, QFont* out) {
    if (font == nullptr || out == nullptr) return false;
    *out = font->font;
    return true;
}

}  // namespace kvgdi
