// The mouse pointer over a window: the system arrow or the hand that marks something to
// click. Windows sets it on every mouse move; here it stays until the window changes it.
#pragma once

#include "kvwin/types.h"

namespace kvwin {

enum class CursorShape { Arrow, Hand };

// Shows the shape over the window (of the calling thread); FALSE for another thread's
// window, a message-only window or a stale handle.
BOOL SetWindowCursor(HWND hwnd, CursorShape shape);
// The shape the window shows; Arrow when it has none of its own.
CursorShape GetWindowCursor(HWND hwnd);

}  // namespace kvwin
