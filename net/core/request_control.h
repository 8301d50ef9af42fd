// The control block a running request shares with whoever may cancel it: a cancel wakes
// the socket it blocks on and silences its one result for good.
#pragma once

#include <atomic>
#include <mutex>

class BaseSock;

// A request delivers its one result only when it wins the race from Running to
// Delivering; a cancel that wins first (Running to Cancelled) silences it for good.
class RequestControl {
public:
    enum State { kRunning, kDelivering, kCancelled };

    // True when the caller may now deliver the result.
    bool BeginDelivery();
    // Cancels the request and wakes the socket it may be blocked on.
    void Cancel();
    bool Cancelled() const { return m_state == kCancelled; }

    // The worker announces the socket of each pass, and withdraws it before closing.
    void SetActiveSocket(BaseSock* sock);

private:
    std::atomic<int> m_state{kRunning};
    std::mutex m_socketLock;
    BaseSock* m_activeSocket = nullptr;   // guarded by m_socketLock; lives on the worker's stack
};
