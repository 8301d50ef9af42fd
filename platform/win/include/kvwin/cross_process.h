// Window messages between the programs of one user (the lobby, the player, the updater).
// Once started, FindWindow also finds the top-level windows of every other process that
// started it, and returns a proxy handle for them; SendMessage, SendMessageTimeout,
// PostMessage, IsWindow, BringWindowToTop and SetForegroundWindow on a proxy reach the
// window in its process. Other processes may send WM_COPYDATA, WM_COMMAND, WM_CLOSE and
// WM_NULL to this process's top-level windows and post WM_COMMAND and WM_CLOSE; nothing
// else crosses. A send waits without a limit while the other process lives, answering
// sends to the waiting thread meanwhile, and returns 0 at once when that process ends.
#pragma once

#include <string>

namespace kvwin {

// Starts this process's listener in the per-user runtime folder ($XDG_RUNTIME_DIR/karvo,
// else /tmp/karvo-<uid>, made 0700). False, with messages between processes off, when
// that folder is not a folder of this user closed to everybody else (or the listener
// cannot be made). Starting again does nothing.
bool StartCrossProcessMessaging();

// Ends the listener, waiting for sends it has handed to window threads (answering sends
// to the calling thread meanwhile); FindWindow sees this process alone again.
void StopCrossProcessMessaging();

bool CrossProcessMessagingOn();

// The per-user runtime folder, made and checked as above; empty when it is not private.
std::string RuntimeFolder();

}  // namespace kvwin
