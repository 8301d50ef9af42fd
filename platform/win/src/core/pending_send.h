// One message sent to a window of another thread: it lives in the sender's frame (or
// in a DeferredSend) and waits in the target thread's send list until that thread
// answers it, or answers it with 0 because the window or the thread is gone.
#pragma once

#include <atomic>

#include "kvwin/types.h"

namespace kvwin::detail {

struct PendingSend {
    PendingSend* next = nullptr;   // link in the target's send list; guarded by its lock
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;            // written by the target before `answered` is set
    int wakeFd = -1;               // eventfd written once the answer is in
    std::atomic<bool> answered{false};
};

// Stores the result, marks the send answered and wakes its waiter. The sender may
// release the record as soon as `answered` is visible, so nothing touches it after.
void AnswerSend(PendingSend* send, LRESULT result);

}  // namespace kvwin::detail
