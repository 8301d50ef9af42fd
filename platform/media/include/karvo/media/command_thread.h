// A worker thread driven by commands: the caller hands the worker one request at a time
// and waits for its reply; the worker takes requests when it is ready for them. The
// streaming threads of source pins run on it.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

#include "karvo/worker_thread.h"
#include "kvcom/types.h"

namespace karvo::media {

class CommandThread {
public:
    CommandThread() = default;
    ~CommandThread();   // closes: the body must have returned or return soon
    CommandThread(const CommandThread&) = delete;
    CommandThread& operator=(const CommandThread&) = delete;

    // Starts body on a new thread; false when a thread exists or none could be made.
    bool Create(std::function<void()> body);
    bool ThreadExists() const;

    // Hands request to the worker and waits for its reply. Callers take turns. When the
    // body has returned (or returns before replying), E_FAIL at once.
    DWORD CallWorker(DWORD request);

    // Waits for the body to return and forgets the thread.
    void Close();

    // On the worker: the next request, waiting for one.
    DWORD GetRequest();
    // On the worker: the waiting request, without waiting; false when there is none.
    bool CheckRequest(DWORD* request);
    // On the worker: ends the caller's wait with result.
    void Reply(DWORD result);

private:
    std::mutex m_callLock;        // one caller at a time
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_requestWaiting = false;   // guarded by m_lock
    DWORD m_request = 0;             // guarded by m_lock
    bool m_replied = false;          // guarded by m_lock
    DWORD m_reply = 0;               // guarded by m_lock
    bool m_running = false;          // guarded by m_lock: the body has not returned
    std::unique_ptr<karvo::WorkerThread> m_thread;   // guarded by m_callLock
};

}  // namespace karvo::media
