// The flat window functions on handles. Query functions work from any thread and on
// stale handles; functions that change a window run on its thread.
#pragma once

#include "kvwin/messages.h"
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

// --- Relations ---
// GW_CHILD, GW_HWNDNEXT, GW_HWNDPREV, GW_HWNDFIRST, GW_HWNDLAST among children in
// z-order (creation order unless changed), GW_OWNER.
HWND GetWindow(HWND hwnd, UINT relation);
BOOL IsChild(HWND parent, HWND hwnd);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND hwnd);
// The screen as a window: its rectangles are the primary screen's.
HWND GetDesktopWindow();

// --- Styles ---
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWL_ID = -12;
LONG GetWindowLong(HWND hwnd, int index);
// Returns the previous value; style changes reach the window's frame and stacking.
LONG SetWindowLong(HWND hwnd, int index, LONG value);

// --- Showing, enabling, placing ---
// Sends WM_SHOWWINDOW when the visibility changes; SW_SHOW activates a top-level
// window. Returns whether the window was visible before.
BOOL ShowWindow(HWND hwnd, int command);
// Visible when it and every parent have WS_VISIBLE.
BOOL IsWindowVisible(HWND hwnd);
// Sends WM_ENABLE when the state changes; returns whether it was disabled before.
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
// Children are placed in their parent's client coordinates, top-level windows on the
// screen. WM_MOVE and WM_SIZE follow changes. SWP_SHOWWINDOW and SWP_HIDEWINDOW send
// no WM_SHOWWINDOW, as on Windows.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags);
// Showing or hiding with an animation is a plain show or hide; on a window that is
// already visible (or hidden, for AW_HIDE) it does nothing and returns FALSE.
BOOL AnimateWindow(HWND hwnd, DWORD timeMs, DWORD flags);

// --- Rectangles and coordinates ---
BOOL GetWindowRect(HWND hwnd, RECT* rect);   // screen coordinates
BOOL GetClientRect(HWND hwnd, RECT* rect);   // (0, 0, width, height)
BOOL ClientToScreen(HWND hwnd, POINT* point);
BOOL ScreenToClient(HWND hwnd, POINT* point);
// Maps points from one window's client coordinates to another's (null: the screen);
// returns the horizontal offset in the low word and the vertical in the high word.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
BOOL GetCursorPos(POINT* point);
// Moves the pointer to the screen point; GetCursorPos and the messages posted after it
// carry the point at once, the windows under it hear of it when the display has moved it.
BOOL SetCursorPos(int x, int y);

// --- Text ---
BOOL SetWindowText(HWND hwnd, const wchar_t* text);
int GetWindowText(HWND hwnd, wchar_t* buffer, int count);
int GetWindowTextLength(HWND hwnd);

// --- Focus, activation, capture, tracking ---
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
BOOL BringWindowToTop(HWND hwnd);
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();
BOOL TrackMouseEvent(TRACKMOUSEEVENT* track);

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
