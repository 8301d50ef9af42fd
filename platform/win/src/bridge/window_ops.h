// Window functions run on the window's own thread: directly when that is the caller,
// else through a send (as Windows does for another thread's window).
#pragma once

#include "kvwin/queue.h"
#include "kvwin/window_api.h"
#include "kvwin/wnd.h"

namespace kvwin::detail {

template <class Result, class Op>
Result OnWindowThread(HWND hwnd, Result fallback, Op&& op) {
    if (Wnd* wnd = Wnd::FromHandle(hwnd)) return op(*wnd);
    Result result = fallback;
    CallOnWindowThread(hwnd, [&] {
        if (Wnd* wnd = Wnd::FromHandle(hwnd)) result = op(*wnd);
    });
    return result;
}

// The style bits, kept in the window object and in the handle registry.
void SetStyles(Wnd& wnd, DWORD style, DWORD exStyle);

// WM_MOVE and WM_SIZE for the window's place now, each when it changed since last told.
void ReportPlacement(Wnd& wnd, int x, int y, int width, int height);

// The special handle of the screen.
inline HWND DesktopHandle() { return reinterpret_cast<HWND>(uintptr_t{0x100}); }

}  // namespace kvwin::detail
