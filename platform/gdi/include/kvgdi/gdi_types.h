// The GDI value types and handles that drawing code is written against, beyond the
// Windows scalar names, points, rectangles and colours of kvwin/types.h (their one
// definition, shared with the window and component layers). They live in the global
// namespace, as the code that uses them expects.
#pragma once

#include "kvwin/types.h"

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

// Handles point at the objects behind them (gdi_objects.h); HDC and HFONT are declared
// with the window layer's types, which names the same opaque structures.
struct HBITMAP__;
struct HBRUSH__;
namespace kvgdi {
struct GdiObject;
}  // namespace kvgdi

using HBITMAP = HBITMAP__*;
using HBRUSH = HBRUSH__*;
using HGDIOBJ = kvgdi::GdiObject*;

// How a layered window's picture is blended, as the layered-window calls describe it.
struct BLENDFUNCTION {
    BYTE BlendOp;
    BYTE BlendFlags;
    BYTE SourceConstantAlpha;
    BYTE AlphaFormat;
};
inline constexpr BYTE AC_SRC_OVER = 0x00;
inline constexpr BYTE AC_SRC_ALPHA = 0x01;

// How UpdateLayeredWindow combines its picture: colour key, alpha blending, or opaque.
inline constexpr DWORD ULW_COLORKEY = 0x00000001;
inline constexpr DWORD ULW_ALPHA = 0x00000002;
inline constexpr DWORD ULW_OPAQUE = 0x00000004;
