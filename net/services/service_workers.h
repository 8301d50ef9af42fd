// The request threads of a service that has no main object to run them: each worker
// gets a control block, and the service's destruction cancels every worker (waking the
// socket it blocks on) and waits for it, so no worker outlives what it reads.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "main/request_param.h"

class ServiceWorkers {
public:
    ServiceWorkers();
    ~ServiceWorkers();
    ServiceWorkers(const ServiceWorkers&) = delete;
    ServiceWorkers& operator=(const ServiceWorkers&) = delete;

    // Runs body on a thread of its own; 0, or -1 when no thread started (body dropped).
    // A body announces its socket through the control and makes no callback once the
    // control is cancelled.
    int Start(std::function<void(RequestControl&)> body);

    // Cancels every worker and waits for each. Owners call it first in their destructor.
    void CancelAndJoin();

    // Workers still recorded (finished ones are dropped on the next Start).
    size_t Count();

private:
    struct Worker;
    void ReapFinished();   // called with m_lock held

    std::mutex m_lock;
    std::vector<std::unique_ptr<Worker>> m_workers;   // guarded by m_lock
};
