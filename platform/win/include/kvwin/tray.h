// Icons, and icons in the desktop's notification area (the tray). A click on a tray icon
// posts the icon's callback message to its window: wParam the icon's id, lParam the mouse
// message (WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONUP, WM_MBUTTONUP).
#pragma once

#include <cstddef>

#include "kvwin/types.h"

struct HICON__;
using HICON = HICON__*;

// Shell_NotifyIcon messages and the fields they use.
inline constexpr DWORD NIM_ADD = 0x00000000;
inline constexpr DWORD NIM_MODIFY = 0x00000001;
inline constexpr DWORD NIM_DELETE = 0x00000002;
inline constexpr UINT NIF_MESSAGE = 0x00000001;
inline constexpr UINT NIF_ICON = 0x00000002;
inline constexpr UINT NIF_TIP = 0x00000004;

struct NOTIFYICONDATAW {
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    HICON hIcon;
    wchar_t szTip[128];
};

// Adds, changes or removes the icon (hWnd, uID). FALSE when the desktop has no
// notification area (the program goes on without its icon), for a second add of the same
// icon, and for a change or removal of one that is not there. Any thread; the icon lives
// on the GUI thread, and goes when its window is found gone.
BOOL Shell_NotifyIcon(DWORD message, const NOTIFYICONDATAW* data);

// Icons from image files or bytes (PNG, ICO, BMP, ...); null when they do not decode.
namespace kvwin {
HICON LoadIconFile(const wchar_t* path);
HICON LoadIconData(const void* bytes, size_t size);
}  // namespace kvwin
BOOL DestroyIcon(HICON icon);
