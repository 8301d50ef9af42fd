// One message sent to a window of another thread: it lives in the sender's frame (or
// in a DeferredSend) and waits in the target thread's send list until that thread
// answers it, or answers it with 0 because the window or the thread is gone.
#pragma once

#include <atomic>
#include <thread>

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
    std::atomic<bool> answered{false};   // the result is in; waiters look at this
    std::atomic<bool> finished{false};   // the answering thread is done with the record and the descriptor
};

// Stores the result, marks the send answered and wakes its waiter, then marks it
// finished. Only `answered` is set before the wake, so a woken waiter always finds the
// answer; the waiter must not release the record (or let its descriptor close) before
// `finished`, or the wake could land on a descriptor number reused by then.
void AnswerSend(PendingSend* send, LRESULT result);

// Waits (briefly: the answering thread is between two stores) until the record is free.
void WaitUntilFinished(const PendingSend& send);

}  // namespace kvwin::detail
