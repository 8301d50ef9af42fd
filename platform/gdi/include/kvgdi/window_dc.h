// What the window layer needs of the drawing layer while a window paints: a device context
// over the window's painter, and the Qt font behind an HFONT. The signatures are those of
// the window layer's paint and font hooks, so they plug in directly.
#pragma once

#include <QFont>
#include <QPainter>

#include "kvgdi/gdi_types.h"

namespace kvgdi {

// A device context that draws through the painter (which must stay active until closed).
HDC OpenPainterDc(QPainter* painter);
void ClosePainterDc(HDC dc);

// The font a control should draw with for a GDI font; false for a null handle.
bool ResolveGdiFont(HFONT font, QFont* out);

}  // namespace kvgdi
