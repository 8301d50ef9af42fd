// The flat window functions on handles. Query functions work from any thread and on
// stale handles; functions that change a window run on its thread.
#pragma once

#include "kvwin/types.h"

// TRUE while the handle names an existing window (of this process or, through a proxy
// handle, of another).
BOOL IsWindow(HWND hwnd);

// The first top-level window with this class and title; a null class or title matches
// any. Topmost windows first, then the one shown, raised or activated last.
HWND FindWindow(const wchar_t* className, const wchar_t* windowName);

// The parent of a child window, the owner of a pop-up, else null.
HWND GetParent(HWND hwnd);

// Copies the class name (at most count - 1 characters and a terminating 0); the length.
int GetClassName(HWND hwnd, wchar_t* buffer, int count);

// Starts a timer of a window of the calling thread; WM_TIMER with the id follows every
// elapseMs (at least 10). The same id on the same window restarts the timer. Returns the
// id, or 0 for a window of another thread or a stale handle.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

namespace kvwin {

// The calling thread's main window: the pre-translation walk ends there and offers it
// keys of windows outside its tree.
void SetMainWindow(HWND hwnd);
HWND GetMainWindow();

}  // namespace kvwin
