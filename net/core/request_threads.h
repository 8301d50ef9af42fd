// The request threads of one service object: each is recorded with the way to cancel it,
// finished ones are joined as new ones start, and the owner cancels them all and waits
// for their end (without limit, or bounded) before what they use goes away.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "core/request_control.h"

class RequestThreads {
public:
    // Threads one registry runs at once. Pushed notices start threads too, so a server
    // must not be able to make the client start them without end; a refused start is a
    // request that did not start (-1, no callback).
    static constexpr size_t kMaxRunning = 512;

    RequestThreads();
    ~RequestThreads();   // CancelAndJoin; owners call it themselves before their members go
    RequestThreads(const RequestThreads&) = delete;
    RequestThreads& operator=(const RequestThreads&) = delete;

    // Runs body on a thread of its own, cancelled through control. 0, or -1 when no thread
    // started (body dropped): none could be made, kMaxRunning run already, or after
    // CancelAndJoin.
    int Start(std::shared_ptr<RequestControl> control, std::function<void()> body);
    // As above with a control of its own, handed to the body.
    int Start(std::function<void(RequestControl&)> body);
    // As above for a thread that is stopped by other means: cancel is called (perhaps more
    // than once) from the thread that stops the registry.
    int StartWithCancel(std::function<void()> cancel, std::function<void()> body);

    // Cancels every thread first, so that the waits overlap instead of adding up, then
    // joins each. The caller's own thread (a callback stopping or destroying its own
    // service) is let run on by itself: it returns only into what it still holds. Every
    // later start is refused.
    void CancelAndJoin();

    // Cancels every thread and waits up to totalMs in all for their ends: the ended ones
    // are joined, the others (and the caller's own) stay recorded, so that a later
    // CancelAndJoin joins them. A cancelled thread makes no callback, so what is left
    // running ends by itself soon. Starts stay allowed.
    void CancelAndWait(int totalMs);

    // The threads recorded and not yet ended.
    size_t Count();

private:
    struct Record;
    using Records = std::vector<std::unique_ptr<Record>>;

    void ReapFinished();   // called with m_lock held
    Records TakeAll(bool stop);
    void KeepAll(Records records);

    std::mutex m_lock;
    Records m_records;        // guarded by m_lock
    bool m_stopped = false;   // guarded by m_lock
};
