// The plain Win32 value types and handles that drawing code is written against. They live
// in the global namespace, as the code that uses them expects; the window layer uses them too.
#pragma once

#include <cstdint>

#include "kvwin/types.h"

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using LONG = std::int32_t;
using BOOL = int;
using WCHAR = wchar_t;
using COLORREF = DWORD;   // 0x00BBGGRR

// RGB, POINT, SIZE, RECT and the handles both layers name are the window layer's
// (kvwin/types.h), one definition for every program that draws in its windows.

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
struct HDC__;
struct HFONT__;
struct HBITMAP__;
struct HBRUSH__;
namespace kvgdi {
struct GdiObject;
}  // namespace kvgdi

using HDC = HDC__*;
using HFONT = HFONT__*;
using HBITMAP = HBITMAP__*;
using HBRUSH = HBRUSH__*;
using HGDIOBJ = kvgdi::GdiObject*;
