// Request threads owned by a service, cancelled and joined when it goes.
#include "services/service_workers.h"

#include <algorithm>

#include "karvo/worker_thread.h"

struct ServiceWorkers::Worker {
    std::shared_ptr<RequestControl> control = std::make_shared<RequestControl>();
    karvo::WorkerThread thread;
};

ServiceWorkers::ServiceWorkers() = default;
ServiceWorkers::~ServiceWorkers() { CancelAndJoin(); }

void ServiceWorkers::ReapFinished() {
    // The predicate also joins, which is fine because remove_if applies it exactly once to each
    // element, and only a finished thread gets that far.
    auto finished = [](const std::unique_ptr<Worker>& worker) {
        if (!worker->thread.Finished()) return false;
        worker->thread.Join();
        return true;
    };
    m_workers.erase(std::remove_if(m_workers.begin(), m_workers.end(), finished), m_workers.end());
}

int ServiceWorkers::Start(std::function<void(RequestControl&)> body) {
    auto worker = std::make_unique<Worker>();
    std::shared_ptr<RequestControl> control = worker->control;
    std::lock_guard<std::mutex> guard(m_lock);
    ReapFinished();
    // The lambda holds its own reference to the control block, so the block outlives the record if
    // need be.
    if (!worker->thread.Start([control, body = std::move(body)] { body(*control); })) return -1;
    m_workers.push_back(std::move(worker));
    return 0;
}

// Waits outside the lock, so a worker is never blocked by it while ending. There is no check for
// the calling thread, so this must not run on one of the workers.
void ServiceWorkers::CancelAndJoin() {
    std::vector<std::unique_ptr<Worker>> workers;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        workers.swap(m_workers);
    }
    for (auto& worker : workers) worker->control->Cancel();
    for (auto& worker : workers) worker->thread.Join();
}

size_t ServiceWorkers::Count() {
    std::lock_guard<std::mutex> guard(m_lock);
    ReapFinished();
    return m_workers.size();
}
