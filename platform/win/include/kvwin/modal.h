// Modal loops: a nested message loop per modal window. Timers, posts and sends keep
// running inside; ending an outer loop from inside an inner one takes effect when the
// inner returns; a quit message ends every loop.
#pragma once

#include "kvwin/types.h"

namespace kvwin {

// Runs a nested loop on the calling thread until EndModalLoop(hwnd, result) and returns
// the result; -1 when a quit message ended it (or was pending at the start) or the window
// was destroyed.
int RunModalLoop(HWND hwnd);

// Ends the loop run for hwnd; FALSE when no loop of the calling thread runs for it.
BOOL EndModalLoop(HWND hwnd, int result);

// Number of modal loops the calling thread is inside.
int ModalDepth();

// Dialogs (DoModal) and message boxes started on a thread other than the GUI thread are
// shown by the GUI thread, modal to their owner there, while the starting thread waits
// and answers the sends addressed to it. A thread that calls this keeps them instead:
// they run on it as message-only windows (findable, answering messages, never shown),
// as a splash thread needs whose timers must tick while the GUI thread is busy.
void KeepModalWindowsOnThisThread();

}  // namespace kvwin
