// Starting and reaping step threads.
#include "core/step_threads.h"

#include <algorithm>

namespace updater {

// Keeps the thread of each step in m_threads until it is joined, either by a later Start once it
// has finished or by JoinAll. Both move threads out of the list under m_lock and wait outside it,
// so a slow join does not block other callers.
bool StepThreads::Start(std::function<void()> body) {
    auto thread = std::make_unique<karvo::WorkerThread>();
    std::vector<std::unique_ptr<karvo::WorkerThread>> finished;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Running threads move to the front: finished A, running B, finished C become B, then A
        // and C from done on.
        auto done = std::stable_partition(m_threads.begin(), m_threads.end(),
                                          [](const auto& running) { return !running->Finished(); });
        std::move(done, m_threads.end(), std::back_inserter(finished));
        m_threads.erase(done, m_threads.end());
        if (!thread->Start(std::move(body), kStepStackBytes)) return false;
        m_threads.push_back(std::move(thread));
    }
    return true;   // the finished threads are joined as `finished` goes, outside the lock
}

void StepThreads::JoinAll(const std::function<void(karvo::WorkerThread&)>& join) {
    std::vector<std::unique_ptr<karvo::WorkerThread>> threads;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // The swap empties the list, so a repeated call finds nothing to join twice.
        threads.swap(m_threads);
    }
    for (auto& thread : threads) {
        if (join) join(*thread);
        thread->Join();
    }
}

}  // namespace updater
