// The Windows value types the programs are written in: the scalar names, handles, message
// parameters, points and rectangles, the queued message record. This is their one
// definition: the component layer (kvcom/types.h) and the drawing layer (kvgdi/gdi_types.h)
// include it, so any file can include all three. Free of Qt (target KvWinTypes).
#pragma once

#include <cstddef>
#include <cstdint>

// Handles are opaque. A window handle's value is a serial number that is never reused,
// so a handle kept past its window's end names nothing rather than a newer window.
struct HWND__;
using HWND = HWND__*;
struct HDC__;
using HDC = HDC__*;
struct HFONT__;
using HFONT = HFONT__*;
struct HACCEL__;
using HACCEL = HACCEL__*;

using BOOL = int;
inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = unsigned int;
using LONG = int32_t;    // 32 bits, as the records that carry it expect
using ULONG = uint32_t;  // 32 bits: reference counts and interface results are 32-bit
using LONGLONG = int64_t;
using WCHAR = wchar_t;
using INT_PTR = intptr_t;
using UINT_PTR = uintptr_t;
using LONG_PTR = intptr_t;
using ULONG_PTR = uintptr_t;
using DWORD_PTR = uintptr_t;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using COLORREF = DWORD;   // 0x00BBGGRR

// Zero when declared without values, so a rectangle filled by a call that fails is empty.
struct POINT {
    LONG x = 0;
    LONG y = 0;
};

struct SIZE {
    LONG cx = 0;
    LONG cy = 0;
};

struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
};

// A queued message as the pre-translation walk and the accelerators see it.
struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;   // tick count (ms) when the message was queued
    POINT pt;     // pointer position in screen coordinates at that time
};

// The record WM_COPYDATA carries in lParam; valid only during the send.
struct COPYDATASTRUCT {
    ULONG_PTR dwData;
    DWORD cbData;
    void* lpData;
};

constexpr WORD LOWORD(DWORD_PTR value) { return static_cast<WORD>(value & 0xFFFF); }
constexpr WORD HIWORD(DWORD_PTR value) { return static_cast<WORD>((value >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(DWORD_PTR value) { return static_cast<BYTE>(value & 0xFF); }
constexpr DWORD MAKELONG(WORD low, WORD high) { return static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16); }
constexpr WPARAM MAKEWPARAM(WORD low, WORD high) { return MAKELONG(low, high); }
// lParam keeps the 32-bit value sign-extended, as LPARAM does for 32-bit programs.
constexpr LPARAM MAKELPARAM(WORD low, WORD high) { return static_cast<int32_t>(MAKELONG(low, high)); }
// Coordinates in lParam are signed 16-bit (a captured pointer left of a window is negative).
constexpr int GET_X_LPARAM(LPARAM value) { return static_cast<int16_t>(LOWORD(static_cast<DWORD_PTR>(value))); }
constexpr int GET_Y_LPARAM(LPARAM value) { return static_cast<int16_t>(HIWORD(static_cast<DWORD_PTR>(value))); }
constexpr COLORREF RGB(BYTE red, BYTE green, BYTE blue) {
    return static_cast<COLORREF>(red) | (static_cast<COLORREF>(green) << 8) | (static_cast<COLORREF>(blue) << 16);
}
constexpr BYTE GetRValue(COLORREF colour) { return static_cast<BYTE>(colour & 0xFF); }
constexpr BYTE GetGValue(COLORREF colour) { return static_cast<BYTE>((colour >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF colour) { return static_cast<BYTE>((colour >> 16) & 0xFF); }
