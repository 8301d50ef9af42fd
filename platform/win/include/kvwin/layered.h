// Layered windows: top-level windows with WS_EX_LAYERED whose picture carries its own
// alpha. A window shows either the pictures UpdateLayeredWindow presents (per-pixel alpha,
// from any thread) or its own painting with a colour key or constant alpha
// (SetLayeredWindowAttributes). Set the style before the window is first shown: changing
// it later makes the native window again, which flickers.
#pragma once

#include "kvgdi/gdi_types.h"
#include "kvwin/types.h"

// SetLayeredWindowAttributes flags.
inline constexpr DWORD LWA_COLORKEY = 0x00000001;
inline constexpr DWORD LWA_ALPHA = 0x00000002;

// Shows size pixels of the source device context's bitmap from sourceOrigin (null: 0, 0)
// as the window's picture, blended as flags and blend say (ULW_ALPHA with the source's
// alpha when blend has AC_SRC_ALPHA and its constant alpha; ULW_COLORKEY makes pixels of
// colorKey vanish; ULW_OPAQUE ignores alpha). position (screen) and size move and resize
// the window when given; null keeps them. A null source (with a null size) only moves.
// Any thread may call it: the picture is copied at once, the window shows the newest one
// when its own thread paints, and the caller never waits for that thread.
// The destination device context is not used (Windows accepts null too).
// FALSE for a window that is not layered, a stale handle, a window whose attributes were
// set with SetLayeredWindowAttributes, ULW_ALPHA without blend, a size without a source,
// or a part outside the source; the picture shown stays as it was.
BOOL UpdateLayeredWindow(HWND hwnd, HDC destination, const POINT* position, const SIZE* size, HDC source,
                         const POINT* sourceOrigin, COLORREF colorKey, const BLENDFUNCTION* blend, DWORD flags);

// The window shows its own painting (WM_ERASEBKGND and WM_PAINT), where pixels of
// colorKey become transparent (LWA_COLORKEY), with its child windows drawn over it as
// usual; LWA_ALPHA makes the whole window alpha / 255 opaque. From then on UpdateLayeredWindow fails until WS_EX_LAYERED is removed and
// set again. FALSE for a window that is not layered or a stale handle.
BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF colorKey, BYTE alpha, DWORD flags);
