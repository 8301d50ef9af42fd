// The plain Win32 value types and handles that drawing code is written against. They live
// in the global namespace, as the code that uses them expects; the window layer uses them too.
#pragma once

#include <cstdint>

// The scalar types, colours, points, sizes and rectangles are the window layer's own, so
// that code drawing in a window sees one set of them.
#include "kvwin/types.h"

using WCHAR = wchar_t;

// A GDI font description. Heights: negative = character (em) height in pixels, positive =
// cell height (ascent + descent), 0 = the default size.
struct LOGFONTW {
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = 0;   // 0 = normal (400), 700 = bold
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    WCHAR lfFaceName[32] = {};
};

// Handles point at the objects behind them (gdi_objects.h); the window layer names the
// same opaque types.
struct HBITMAP__;
struct HBRUSH__;
namespace kvgdi {
struct GdiObject;
}  // namespace kvgdi

using HBITMAP = HBITMAP__*;
using HBRUSH = HBRUSH__*;
using HGDIOBJ = kvgdi::GdiObject*;
