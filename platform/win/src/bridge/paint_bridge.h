// The paint message running for a window: its Qt paint event and a painter opened on
// demand (WM_ERASEBKGND, BeginPaint), closed again before Qt's own painting runs.
#pragma once

#include "kvwin/types.h"

class QPaintDevice;
class QPaintEvent;
class QPainter;

namespace kvwin::detail {

class HostWidget;

struct PaintScope {
    HostWidget* host;
    QPaintEvent* event;
    QPaintDevice* target = nullptr;   // where the messages paint; null: the widget
    QPainter* painter = nullptr;
    HDC dc = nullptr;
    bool erased = false;
    PaintScope* outer = nullptr;
};

// The innermost paint running for hwnd on this thread, or null.
PaintScope* ActivePaint(HWND hwnd);
// Opens (once) the painter and the device context of the scope.
HDC OpenPaintDc(PaintScope& scope);
void ClosePaintDc(PaintScope& scope);

}  // namespace kvwin::detail
