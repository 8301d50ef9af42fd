// Virtual-key codes with their documented values; programs do arithmetic on them
// (key - VK_LEFT gives the arrow's direction). Letters and digits are their ASCII
// capitals: 'A' to 'Z' and '0' to '9'.
#pragma once

#include "kvwin/types.h"

// Gives names to the key numbers that key messages carry in wParam, and to the flag bits in their
// lParam. A code stands for a key, not a character: the same number in a WM_CHAR means something
// else, as 0x61 is VK_NUMPAD1 in a key-down but 'a' in a WM_CHAR. Several groups are consecutive,
// so code may compute with them, and their values must not be rearranged. The KF_ masks apply to
// the whole lParam, without shifting it first.
inline constexpr UINT VK_LBUTTON = 0x01;
inline constexpr UINT VK_RBUTTON = 0x02;
inline constexpr UINT VK_MBUTTON = 0x04;
inline constexpr UINT VK_BACK = 0x08;
inline constexpr UINT VK_TAB = 0x09;
inline constexpr UINT VK_CLEAR = 0x0C;
inline constexpr UINT VK_RETURN = 0x0D;
inline constexpr UINT VK_SHIFT = 0x10;
inline constexpr UINT VK_CONTROL = 0x11;
// The Alt key.
inline constexpr UINT VK_MENU = 0x12;
inline constexpr UINT VK_PAUSE = 0x13;
inline constexpr UINT VK_CAPITAL = 0x14;
inline constexpr UINT VK_ESCAPE = 0x1B;
inline constexpr UINT VK_SPACE = 0x20;
inline constexpr UINT VK_PRIOR = 0x21;   // Page Up
inline constexpr UINT VK_NEXT = 0x22;    // Page Down
inline constexpr UINT VK_END = 0x23;
inline constexpr UINT VK_HOME = 0x24;
// The arrows run left, up, right, down, so VK_RIGHT - VK_LEFT = 2.
inline constexpr UINT VK_LEFT = 0x25;
inline constexpr UINT VK_UP = 0x26;
inline constexpr UINT VK_RIGHT = 0x27;
inline constexpr UINT VK_DOWN = 0x28;
inline constexpr UINT VK_SNAPSHOT = 0x2C;
inline constexpr UINT VK_INSERT = 0x2D;
inline constexpr UINT VK_DELETE = 0x2E;
inline constexpr UINT VK_LWIN = 0x5B;
inline constexpr UINT VK_RWIN = 0x5C;
inline constexpr UINT VK_APPS = 0x5D;
// Subtracting this gives the digit: 0x67 - 0x60 = 7. The digit row has other codes ('7' is 0x37),
// so code that accepts digits must check both ranges.
inline constexpr UINT VK_NUMPAD0 = 0x60;
inline constexpr UINT VK_NUMPAD1 = 0x61;
inline constexpr UINT VK_NUMPAD2 = 0x62;
inline constexpr UINT VK_NUMPAD3 = 0x63;
inline constexpr UINT VK_NUMPAD4 = 0x64;
inline constexpr UINT VK_NUMPAD5 = 0x65;
inline constexpr UINT VK_NUMPAD6 = 0x66;
inline constexpr UINT VK_NUMPAD7 = 0x67;
inline constexpr UINT VK_NUMPAD8 = 0x68;
inline constexpr UINT VK_NUMPAD9 = 0x69;
inline constexpr UINT VK_MULTIPLY = 0x6A;
inline constexpr UINT VK_ADD = 0x6B;
inline constexpr UINT VK_SEPARATOR = 0x6C;
inline constexpr UINT VK_SUBTRACT = 0x6D;
inline constexpr UINT VK_DECIMAL = 0x6E;
inline constexpr UINT VK_DIVIDE = 0x6F;
// Function keys are consecutive: key - VK_F1 + 1 is the number on the key, as 0x7B - 0x70 + 1 =
// 12.
inline constexpr UINT VK_F1 = 0x70;
inline constexpr UINT VK_F2 = 0x71;
inline constexpr UINT VK_F3 = 0x72;
inline constexpr UINT VK_F4 = 0x73;
inline constexpr UINT VK_F5 = 0x74;
inline constexpr UINT VK_F6 = 0x75;
inline constexpr UINT VK_F7 = 0x76;
inline constexpr UINT VK_F8 = 0x77;
inline constexpr UINT VK_F9 = 0x78;
inline constexpr UINT VK_F10 = 0x79;
inline constexpr UINT VK_F11 = 0x7A;
inline constexpr UINT VK_F12 = 0x7B;
inline constexpr UINT VK_NUMLOCK = 0x90;
inline constexpr UINT VK_SCROLL = 0x91;
inline constexpr UINT VK_BROWSER_BACK = 0xA6;
// The characters noted beside the VK_OEM_ codes are those of a US layout; other layouts may print
// something else on these keys, so read typed text from WM_CHAR.
inline constexpr UINT VK_OEM_1 = 0xBA;        // ;:
inline constexpr UINT VK_OEM_PLUS = 0xBB;     // =+
inline constexpr UINT VK_OEM_COMMA = 0xBC;    // ,<
inline constexpr UINT VK_OEM_MINUS = 0xBD;    // -_
inline constexpr UINT VK_OEM_PERIOD = 0xBE;   // .>
inline constexpr UINT VK_OEM_2 = 0xBF;        // /?
inline constexpr UINT VK_OEM_3 = 0xC0;        // `~
inline constexpr UINT VK_OEM_4 = 0xDB;        // [{
inline constexpr UINT VK_OEM_5 = 0xDC;        // \|
inline constexpr UINT VK_OEM_6 = 0xDD;        // ]}
inline constexpr UINT VK_OEM_7 = 0xDE;        // '"

// Key message lParam bits.
inline constexpr LPARAM KF_EXTENDED_BIT = 1 << 24;   // arrows, Insert, Delete, Home, End, Page keys, keypad Enter
inline constexpr LPARAM KF_ALTDOWN_BIT = 1 << 29;    // context code: Alt held
// On a key-down, a clear bit marks the first press, so an action that must run once per press
// tests for that.
inline constexpr LPARAM KF_REPEAT_BIT = 1 << 30;     // previous key state: down (auto-repeat)
// Shifted as unsigned: 1 << 31 would be a negative int, and widening it to a 64-bit LPARAM would
// set bits 32 to 63 too.
inline constexpr LPARAM KF_UP_BIT = static_cast<LPARAM>(1u << 31);   // transition state: released
