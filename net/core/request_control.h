// The control block a running request shares with whoever may cancel it: a cancel wakes
// the socket it blocks on and silences its one result for good.
#pragma once

#include <atomic>
#include <mutex>

class BaseSock;

// A request delivers its one result only when it wins the race from Running to
// Delivering; a cancel that wins first (Running to Cancelled) silences it for good. A
// cancel that comes later still stops the work: a control that serves several exchanges
// in a row (a login's) ends every one after it.
class RequestControl {
public:
    enum State { kRunning, kDelivering, kCancelled };

    // True when the caller may now deliver the result.
    bool BeginDelivery();
    // Cancels the request and wakes the socket it may be blocked on.
    void Cancel();
    // Whether a cancel came, before or after a delivery began.
    bool Cancelled() const { return m_cancelled; }

    // The worker announces the socket of each pass, and withdraws it before closing.
    void SetActiveSocket(BaseSock* sock);

    // Announces the socket for its lifetime: for a pass whose socket lives in a scope.
    class ActiveSocket {
    public:
        ActiveSocket(RequestControl& control, BaseSock& sock) : m_control(control) { m_control.SetActiveSocket(&sock); }
        ~ActiveSocket() { m_control.SetActiveSocket(nullptr); }
        ActiveSocket(const ActiveSocket&) = delete;
        ActiveSocket& operator=(const ActiveSocket&) = delete;

    private:
        RequestControl& m_control;
    };

private:
    std::atomic<int> m_state{kRunning};
    std::atomic<bool> m_cancelled{false};
    std::mutex m_socketLock;
    BaseSock* m_activeSocket = nullptr;   // guarded by m_socketLock; lives on the worker's stack
};
