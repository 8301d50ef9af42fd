// The request threads of one service object: each started with a control block through
// which the object, when it goes away, cancels the request and then waits for its end.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "karvo/worker_thread.h"
#include "main/request_param.h"

class ServiceThreads {
public:
    ServiceThreads() = default;
    ~ServiceThreads() { StopAll(); }
    ServiceThreads(const ServiceThreads&) = delete;
    ServiceThreads& operator=(const ServiceThreads&) = delete;

    // Runs body on a thread of its own; 0, or -1 when no thread started (body dropped)
    // or the threads are being stopped.
    int Start(std::shared_ptr<RequestControl> control, std::function<void()> body);

    // Cancels every running request (a cancelled request calls nobody) and waits for
    // each thread to end. A thread that stops its own service from inside a callback is
    // let run on by itself: the request it still holds is its own.
    void StopAll();

    // The threads not yet ended.
    size_t RunningCount();

private:
    struct Record {
        std::shared_ptr<RequestControl> control;
        karvo::WorkerThread thread;
    };
    void ReapFinished();   // called with m_lock held

    std::mutex m_lock;
    std::vector<std::unique_ptr<Record>> m_records;   // guarded by m_lock
    bool m_stopping = false;                          // guarded by m_lock
};
