// What another process may do to this process's windows, and the answers to the requests
// that the listener serves itself (it never waits for a window thread for these).
#pragma once

#include <cstdint>

#include "ipc/wire_format.h"
#include "kvwin/types.h"

namespace kvwin::ipc {

// The messages that may cross between processes: no pointer travels with any of them
// (a WM_COPYDATA record is copied).
bool MaySendAcross(UINT message);
bool MayPostAcross(UINT message);

// The local window a peer names: a top-level window (not a child, not message-only) whose
// thread lives, addressed with this process's token. Null otherwise.
HWND ServedWindow(const WindowRef& ref, uint64_t ownToken);

FindReply AnswerFind(const FindRequest& request, uint64_t ownToken);
// Queues the message for the window's thread.
WireStatus PostFromPeer(const MessageRequest& request, uint64_t ownToken);
// Asks the window's thread to raise and activate it.
WireStatus ActivateFromPeer(const WindowRef& ref, uint64_t ownToken);

}  // namespace kvwin::ipc
