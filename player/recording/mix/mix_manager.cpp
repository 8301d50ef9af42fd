/*
 * Keeps render jobs and runs them one after another on a worker thread, which Queue starts when
 * none is held. A worker that has run out of jobs stays held until StopWorker takes it, so that
 * call has to come before Queue can start another.
 */
#include "mix_manager.h"

#include "karvo/worker_thread.h"
#include "kvwin/queue.h"

namespace {

std::atomic<CMixManager*> g_instance{nullptr};
// Building a graph opens and probes files with FFmpeg: more than a request thread needs.
constexpr size_t kMixWorkerStackBytes = 1024 * 1024;

}  // namespace

CMixManager::CMixManager() { g_instance.store(this); }

CMixManager::~CMixManager() {
    // The worker walks the job list, so it must be joined before the list is emptied.
    StopWorker();
    ClearJobs();
    CMixManager* self = this;
    // Clears the pointer only while it still names this queue; a newer queue stays registered.
    g_instance.compare_exchange_strong(self, nullptr);
}

CMixManager* CMixManager::Instance() { return g_instance.load(); }

int CMixManager::Run() {
    for (const std::unique_ptr<IMix>& job : m_jobs) {
        if (m_stop.load()) break;
        job->Run();
    }
    return 0;
}

bool CMixManager::Queue(std::unique_ptr<IMix> job) {
    m_jobs.push_back(std::move(job));
    if (m_worker.load() != nullptr) return true;
    m_stop.store(false);
    auto worker = std::make_unique<karvo::WorkerThread>();
    if (!worker->Start([this] { Run(); }, kMixWorkerStackBytes)) return false;
    m_worker.store(worker.release());
    return true;
}

void CMixManager::StopWorker() {
    m_stop.store(true);
    // The exchange gives the worker to one caller; a second call finds null and returns.
    std::unique_ptr<karvo::WorkerThread> worker(m_worker.exchange(nullptr));
    if (!worker) return;
    kvwin::JoinServingSends(*worker);
}

void CMixManager::ClearJobs() { m_jobs.clear(); }
