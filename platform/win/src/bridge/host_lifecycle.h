// Making, restyling and releasing the Qt widget of a window.
#pragma once

#include "kvwin/types.h"

namespace kvwin {
class Wnd;
}

namespace kvwin::detail {

class ThreadContext;

// True on the thread that owns the QApplication: only it has widgets.
bool IsGuiThread();

// Makes the hidden widget of a GUI-thread window at its rectangle.
void CreateHost(Wnd& wnd, int x, int y, int width, int height);
// Applies the window's styles to its widget: frame, tool window, topmost, click-through,
// layered. A visible top-level window is shown again after its flags change, as X11 needs.
void ApplyStylesToHost(Wnd& wnd);
// Before a top-level widget is first shown: its native window and owner link.
void PrepareTopLevelForShow(Wnd& wnd);
// The window is being destroyed: its widget hides and no longer speaks for it.
void ReleaseHost(Wnd& wnd);
// QApplication is ending: every widget of the thread goes now, while Qt still can.
void ReleaseAllHosts(ThreadContext& context);

}  // namespace kvwin::detail
