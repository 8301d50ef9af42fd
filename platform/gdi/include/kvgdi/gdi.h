// The GDI calls the programs make on device contexts: memory contexts and bitmaps, fonts
// from descriptions, solid brushes and system colours, copies, fills and DrawText.
#pragma once

#include "kvgdi/gdi_objects.h"
#include "kvgdi/gdi_types.h"

// Raster operations (only plain copies are supported).
constexpr DWORD SRCCOPY = 0x00CC0020;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// DrawText flags.
constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;
constexpr UINT DT_END_ELLIPSIS = 0x8000;
constexpr UINT DT_WORD_ELLIPSIS = 0x00040000;

// System colour indices.
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_INFOTEXT = 23;
constexpr int COLOR_INFOBK = 24;

// Stock objects.
constexpr int DEFAULT_GUI_FONT = 17;

// Font weights.
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;

HDC CreateCompatibleDC(HDC reference);
BOOL DeleteDC(HDC dc);
// A 32-bit bitmap, transparent black; a zero size gives a 1 x 1 bitmap, a negative or
// oversized one fails (null).
HBITMAP CreateCompatibleBitmap(HDC reference, int width, int height);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Fails (FALSE) for a bitmap still selected into a device context; stock objects stay.
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int index);

HFONT CreateFontIndirect(const LOGFONTW* description);
HBRUSH CreateSolidBrush(COLORREF color);
DWORD GetSysColor(int index);
HBRUSH GetSysColorBrush(int index);

COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF SetBkColor(HDC dc, COLORREF color);
int SetBkMode(HDC dc, int mode);

// Fills with the brush, opaque; a brush value of (COLOR_x + 1) stands for that system colour.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
// Plain copies of pixels, alpha included; StretchBlt samples the nearest pixel.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop);
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, int sourceWidth,
                int sourceHeight, DWORD rop);

// Draws text with the selected font and text colour; returns the text's height (with
// DT_VCENTER or DT_BOTTOM, the distance from the rectangle's top to the text's bottom).
// DT_CALCRECT only measures, widening or narrowing the rectangle to the text.
int DrawText(HDC dc, const wchar_t* text, int length, RECT* rect, UINT format);
BOOL GetTextExtentPoint32(HDC dc, const wchar_t* text, int length, SIZE* size);
