// How messages reach window procedures: sends run the procedure directly, queued
// messages (posts, timers, input) first pass the pre-translation walk.
#pragma once

#include "kvwin/types.h"

namespace kvwin {
class Wnd;
}

namespace kvwin::detail {

class ThreadContext;

// The layer's own message, in the range the system keeps for itself: runs a call on the
// window's thread (lParam points to a CallRequest).
inline constexpr UINT kMessageCallOnThread = 0x03F1;
// Posted by a layered window's presents: the window applies what changed and paints.
// The layer handles it before the pre-translation walk; no window procedure sees it.
inline constexpr UINT kMessageLayeredUpdate = 0x03F2;

// The layer's own message: raise and activate the window (another process asked).
inline constexpr UINT kMessageRaiseFromPeer = 0x03F3;

struct CallRequest {
    void (*call)(void*);
    void* context;
    bool ran = false;
};

// A queued message stamped with the tick count and the last pointer position.
MSG MakeQueuedMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void NotePointerPosition(int x, int y);
POINT NotedPointerPosition();

// Runs the window procedure of a window of this thread; 0 when the window is gone.
LRESULT DispatchToWindow(ThreadContext& context, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                         bool fromOtherThread = false);
LRESULT DispatchSentFromOtherThread(ThreadContext& context, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Pre-translation walk, translation and dispatch of one queued message; a message for a
// window destroyed before delivery is dropped.
void DeliverQueuedMessage(ThreadContext& context, MSG& message);

// Offers the message to the target, its parents and owners up to the thread's main
// window, then to the main window when the target is not under it; TRUE when consumed.
BOOL WalkPreTranslate(ThreadContext& context, MSG* message);

// Tool tips added with TTF_SUBCLASS see their tools' mouse messages first.
void RelayToToolTips(ThreadContext& context, const MSG& message);

// Delivers the characters TranslateMessage queued for the key-down just handled.
void FlushTranslatedCharacters(ThreadContext& context);

// The window GetParent names: the parent of a child, the owner of a pop-up, else none.
HWND ParentForWalk(HWND hwnd);

// The window at the top of hwnd's chain of parents (hwnd itself for a top-level window).
HWND TopLevelWindow(HWND hwnd);

}  // namespace kvwin::detail
