/*
 * Keeps one record per started thread, pairing the thread with the control block that can cancel
 * it. Start and RunningCount drop the records of ended threads under the lock, while StopAll moves
 * the list out under the lock and then cancels and waits without it. Once StopAll has run, Start
 * refuses for good.
 */
#include "services/service_threads.h"

#include <pthread.h>

#include <algorithm>

void ServiceThreads::ReapFinished() {
    auto finished = [](const std::unique_ptr<Record>& record) {
        if (!record->thread.Finished()) return false;
        record->thread.Join();
        return true;
    };
    m_records.erase(std::remove_if(m_records.begin(), m_records.end(), finished), m_records.end());
}

int ServiceThreads::Start(std::shared_ptr<RequestControl> control, std::function<void()> body) {
    auto record = std::make_unique<Record>();
    record->control = std::move(control);
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_stopping) return -1;
    ReapFinished();
    if (!record->thread.Start(std::move(body))) return -1;
    m_records.push_back(std::move(record));
    return 0;
}

void ServiceThreads::StopAll() {
    std::vector<std::unique_ptr<Record>> records;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stopping = true;
        records.swap(m_records);
    }
    // Cancel all first, so that the waits overlap instead of adding up.
    for (auto& record : records) record->control->Cancel();
    const unsigned long self = static_cast<unsigned long>(pthread_self());
    for (auto& record : records) {
        // Joining the calling thread would mean waiting for itself, so a thread that ends its own
        // service is detached instead.
        if (record->thread.Id() == self) {
            record->thread.Detach();
        } else {
            record->thread.Join();
        }
    }
}

size_t ServiceThreads::RunningCount() {
    std::lock_guard<std::mutex> guard(m_lock);
    ReapFinished();
    return m_records.size();
}
