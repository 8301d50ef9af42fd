// Where the drawing layer meets the window layer: the painter of a paint message, and the
// fonts given to controls as HFONT.
#pragma once

#include "kvwin/types.h"

class QFont;
class QPainter;

namespace kvwin {

// The painter of the WM_PAINT or WM_ERASEBKGND the window is handling now; null outside.
// BeginPaint's device context and WM_ERASEBKGND's draw through the same painter.
QPainter* CurrentPaintPainter(HWND hwnd);

// The Qt font behind an HFONT of the drawing layer (WM_SETFONT); false for null.
bool ResolveFont(HFONT font, QFont* out);

}  // namespace kvwin
