// Painting: invalidation, forced updates and the paint bracket of WM_PAINT.
#pragma once

#include "kvwin/types.h"

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;    // TRUE when WM_ERASEBKGND did not erase the background
    RECT rcPaint;   // the area to paint, client coordinates
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};

// Inside WM_PAINT: opens drawing on the window (an HDC when the drawing layer supplies
// device contexts) and describes the area to paint.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);

// Marks the rectangle (null: the whole client area) for painting; with erase, the
// next WM_PAINT is preceded by WM_ERASEBKGND.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
// Paints now when something is marked.
BOOL UpdateWindow(HWND hwnd);
// RDW_ flags; the region argument is not supported and must be null.
BOOL RedrawWindow(HWND hwnd, const RECT* rect, const void* region, UINT flags);
