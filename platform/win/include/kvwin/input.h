// Keyboard functions: the character step of the message loop and key states.
#pragma once

#include "kvwin/types.h"

// For WM_KEYDOWN and WM_SYSKEYDOWN: queues the WM_CHAR (WM_SYSCHAR) of the key, which
// is delivered right after the key-down itself. TRUE when a character was made. The
// layer's own loop calls it for every key-down the pre-translation walk did not take;
// IsDialogMessage calls it for the keys it passes on.
BOOL TranslateMessage(const MSG* message);

// Runs the window procedure of a queued message's window (of the calling thread).
LRESULT DispatchMessage(const MSG* message);

// The caret of the focused edit of the calling thread, in that edit's client coordinates.
BOOL GetCaretPos(POINT* point);

// 0x8000 set while the key is down, as of the input message being handled.
short GetKeyState(int virtualKey);
short GetAsyncKeyState(int virtualKey);
