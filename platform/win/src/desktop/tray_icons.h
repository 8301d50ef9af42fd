// The notification-area icons of the process, kept on the GUI thread.
#pragma once

#include "kvwin/tray.h"

class QSystemTrayIcon;

namespace kvwin::detail {

// Lets icons be added where the desktop has no notification area (tests run offscreen).
void AssumeNotificationAreaForTests(bool assume = true);
// The icon (hWnd, id) as Qt holds it; null when there is none. GUI thread only.
QSystemTrayIcon* TrayIconOf(HWND window, UINT id);

}  // namespace kvwin::detail
