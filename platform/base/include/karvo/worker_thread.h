// A joinable thread with a small stack and a bounded wait for its end, in place of
// CreateThread plus WaitForSingleObject. There is no forced kill: a caller whose wait
// runs out cancels the work cooperatively and then joins, or detaches the thread when
// its body owns everything it still uses.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>

#include "karvo/event.h"

namespace karvo {

// Small stacks keep hundreds of concurrent request threads cheap.
inline constexpr size_t kWorkerStackBytes = 256 * 1024;

class WorkerThread {
public:
    WorkerThread() = default;
    ~WorkerThread();   // joins a thread that is still running
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Starts body on a new thread; false (and body dropped) when no thread could be made
    // or one was started already.
    bool Start(std::function<void()> body, size_t stackBytes = kWorkerStackBytes);

    bool Started() const { return m_started; }
    bool Finished() const;

    // Waits up to timeoutMs (negative: no limit) for the body to return; true when it has.
    bool WaitFor(int timeoutMs);

    // Waits for the end and releases the thread; safe to call more than once.
    void Join();

    // Lets the thread run on by itself: it keeps its own reference to its body and state,
    // so this object may go away before the body returns. The body must keep alive
    // whatever it uses. WaitFor still reports the end; Join then does nothing.
    void Detach();

    // True on the thread this object started.
    bool IsCurrentThread() const;

    // The thread's id as the system numbers it; 0 before Start.
    unsigned long Id() const { return m_id; }

private:
    struct Shared {
        std::function<void()> body;
        Event done{Event::Reset::Manual};
        std::atomic<bool> finished{false};
    };
    static void* Run(void* arg);

    std::shared_ptr<Shared> m_shared;
    unsigned long m_id = 0;
    bool m_started = false;
    bool m_joined = false;
};

}  // namespace karvo
