// The library's reusable loop thread: calls one callback back to back, once per interval
// or each time it is woken, until it is stopped. Long links read with it, the peer-to-peer
// transfer receives, dispatches and keeps its registration alive with it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace karvo { class WorkerThread; }

using ThreadCallback = void (*)(void* userData);

class CThread {
public:
    virtual ~CThread() = default;
    // Starts the thread unless it runs already. The thread's handle (non-zero also when it
    // ran already), 0 when no thread could be started.
    virtual uintptr_t Start() = 0;
    virtual void Stop() = 0;
    // Sets the work of one round and the interval in ms: positive waits up to that long
    // between rounds, 0 runs rounds back to back, negative waits until woken. Takes effect
    // at the next Start; the first round after every Start runs at once.
    virtual void Init(ThreadCallback callback, void* userData, int intervalMs) = 0;
    // Non-zero while a thread runs, 0 before Start and after Stop.
    virtual unsigned GetThreadID() = 0;
};

// Stopping. Stop asks the thread to end, wakes its wait and waits up to the stop wait
// (1,000 ms). When the callback is still running then, Stop calls the cancel hook, whose
// job is to make the callback's blocking call return (an owner that reads a socket in the
// callback shuts that socket down), and waits a further kCancelGraceMs. A thread that has
// still not ended is detached: Stop returns anyway, and that thread makes no further
// callback; it only finishes the callback it is in.
//
// The rule for owners: what a callback touches (its user data, the socket) must stay
// valid until that callback has returned, also after Stop or the destructor returned when
// the cancel hook could not unblock it. Either make the cancel hook unblock the callback
// for certain, or keep what the callback uses in shared ownership held by the user data.
// The thread's own state is shared with it, so deleting this object never pulls anything
// from under a detached thread. Stop (and the destructor) may also be called from inside
// the callback: the loop then ends when the callback returns.
class WindowsThread : public CThread {
public:
    static constexpr int kStopWaitMs = 1000;
    static constexpr int kCancelGraceMs = 100;

    // stopWaitMs replaces the 1,000 ms wait of Stop, so tests need not wait a second.
    static std::unique_ptr<WindowsThread> Create(int stopWaitMs = kStopWaitMs);
    ~WindowsThread() override;   // stops the thread as Stop does

    uintptr_t Start() override;
    void Stop() override;
    void Init(ThreadCallback callback, void* userData, int intervalMs) override;
    unsigned GetThreadID() override;

    // Signals the wake event: a waiting thread runs its next round at once.
    void Wake();

    // Called by Stop on the stopping thread when the callback outlasts the stop wait; it
    // must not block and must be safe while the callback runs (shutdown() of a socket is).
    void SetCancelHook(std::function<void()> hook);

private:
    struct Run;
    explicit WindowsThread(int stopWaitMs);
    static void Procedure(Run& run);

    // Start, Stop, Init and the destructor come from one controlling thread at a time, but
    // a callback may call Stop, Wake or GetThreadID, so the fields below are guarded. The
    // loop thread itself touches only its Run, which it owns jointly with this object.
    std::mutex m_controlLock;
    bool m_stopping = false;                         // guarded by m_controlLock; true while Stop runs
    std::thread::id m_stopper;                       // guarded by m_controlLock; the thread in Stop
    std::condition_variable m_stopDone;              // signalled when a Stop has cleared the fields
    std::unique_ptr<karvo::WorkerThread> m_thread;   // guarded by m_controlLock
    std::shared_ptr<Run> m_run;                      // guarded by m_controlLock; null while no thread runs
    uintptr_t m_handle = 0;                          // guarded by m_controlLock
    unsigned m_threadId = 0;                         // guarded by m_controlLock
    int m_intervalMs = 0;                            // guarded by m_controlLock
    void* m_userData = nullptr;                      // guarded by m_controlLock
    ThreadCallback m_callback = nullptr;             // guarded by m_controlLock
    std::function<void()> m_cancelHook;              // guarded by m_controlLock
    const int m_stopWaitMs;
};
