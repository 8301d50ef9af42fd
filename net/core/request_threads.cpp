// The shared registry of request threads: start, reap, cancel and the two kinds of wait.
#include "core/request_threads.h"

#include <algorithm>
#include <chrono>

#include "karvo/worker_thread.h"

// One running request: how to cancel it, and the thread it runs on.
struct RequestThreads::Record {
    std::function<void()> cancel;
    karvo::WorkerThread thread;
};

RequestThreads::RequestThreads() = default;
RequestThreads::~RequestThreads() { CancelAndJoin(); }

// The caller holds m_lock, since this edits m_records.
void RequestThreads::ReapFinished() {
    // A finished thread is joined at once: an unjoined one keeps its stack.
    auto finished = [](const std::unique_ptr<Record>& record) {
        if (!record->thread.Finished()) return false;
        record->thread.Join();
        return true;
    };
    m_records.erase(std::remove_if(m_records.begin(), m_records.end(), finished), m_records.end());
}

int RequestThreads::StartWithCancel(std::function<void()> cancel, std::function<void()> body) {
    auto record = std::make_unique<Record>();
    record->cancel = std::move(cancel);
    std::lock_guard<std::mutex> guard(m_lock);
    // Tested under the lock that TakeAll sets it under, so no thread can slip in once the final
    // CancelAndJoin has taken the list.
    if (m_stopped) return -1;
    ReapFinished();
    // Counted after reaping, so finished requests do not use up places.
    if (m_records.size() >= kMaxRunning) return -1;
    if (!record->thread.Start(std::move(body))) return -1;
    m_records.push_back(std::move(record));
    return 0;
}

int RequestThreads::Start(std::shared_ptr<RequestControl> control, std::function<void()> body) {
    // The lambda shares ownership of the control, so a cancel still finds it alive after the body
    // has ended.
    return StartWithCancel([control] { control->Cancel(); }, std::move(body));
}

int RequestThreads::Start(std::function<void(RequestControl&)> body) {
    auto control = std::make_shared<RequestControl>();
    return Start(control, [control, body = std::move(body)] { body(*control); });
}

// Moves the records out so that callers cancel and join without holding m_lock; a body that calls
// Start or Count meanwhile is not blocked by the wait.
RequestThreads::Records RequestThreads::TakeAll(bool stop) {
    Records records;
    std::lock_guard<std::mutex> guard(m_lock);
    if (stop) m_stopped = true;
    records.swap(m_records);
    return records;
}

void RequestThreads::KeepAll(Records records) {
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto& record : records) m_records.push_back(std::move(record));
}

void RequestThreads::CancelAndJoin() {
    Records records = TakeAll(true);
    // All are cancelled before the first join, so they wind down side by side.
    for (auto& record : records) record->cancel();
    for (auto& record : records) {
        // A thread cannot join itself, so a request that triggers this from its own body is
        // detached.
        if (record->thread.IsCurrentThread()) record->thread.Detach();
        else record->thread.Join();
    }
}

void RequestThreads::CancelAndWait(int totalMs) {
    Records records = TakeAll(false);
    for (auto& record : records) record->cancel();
    // One deadline serves all threads: with totalMs 500, if the first takes 300, about 200 remain
    // for the rest.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(totalMs);
    Records stillRunning;
    for (auto& record : records) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        // Past the deadline the remainder is clamped to 0, so later threads are only checked for
        // having finished.
        if (!record->thread.IsCurrentThread() && record->thread.WaitFor(std::max<int>(0, static_cast<int>(left)))) {
            record->thread.Join();
        } else {
            // Kept for a later reap or the final join, as is the calling thread itself.
            stillRunning.push_back(std::move(record));
        }
    }
    KeepAll(std::move(stillRunning));
}

size_t RequestThreads::Count() {
    std::lock_guard<std::mutex> guard(m_lock);
    // Reaping first leaves only unfinished threads in the count.
    ReapFinished();
    return m_records.size();
}
