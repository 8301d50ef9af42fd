// Where the drawing layer meets the window layer: device contexts over the painter of a
// paint message, and fonts given to controls as HFONT.
#pragma once

#include "kvwin/types.h"

class QFont;
class QPainter;

namespace kvwin {

struct PaintDcHooks {
    // A device context drawing through the painter, valid until close.
    HDC (*open)(QPainter* painter);
    void (*close)(HDC dc);
};

// Without hooks, BeginPaint and WM_ERASEBKGND give a null HDC; the painter is still
// reachable through CurrentPaintPainter.
void SetPaintDcHooks(const PaintDcHooks& hooks);

// The painter of the WM_PAINT or WM_ERASEBKGND the window is handling now; null outside.
QPainter* CurrentPaintPainter(HWND hwnd);

// Turns an HFONT (WM_SETFONT) into the font a control draws with; false when unknown.
using FontResolver = bool (*)(HFONT font, QFont* out);
void SetFontResolver(FontResolver resolver);
bool ResolveFont(HFONT font, QFont* out);

}  // namespace kvwin
