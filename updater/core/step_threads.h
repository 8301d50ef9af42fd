// The worker threads of the updater's steps: each step runs on a thread of its own that
// ends with the step. Finished threads are joined as new ones start; the rest at the end.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <karvo/worker_thread.h>

namespace updater {

// Steps run libcurl with TLS and OpenSSL's verification; there are only a few at a time.
inline constexpr size_t kStepStackBytes = 1024 * 1024;

class StepThreads {
public:
    StepThreads() = default;
    ~StepThreads() { JoinAll(); }
    StepThreads(const StepThreads&) = delete;
    StepThreads& operator=(const StepThreads&) = delete;

    // Runs body on a new thread; false when no thread could be made.
    bool Start(std::function<void()> body);

    // Waits for every step to end (with join, when given, in place of a plain join). The
    // steps must have been told to stop.
    void JoinAll(const std::function<void(karvo::WorkerThread&)>& join = {});

private:
    std::mutex m_lock;
    std::vector<std::unique_ptr<karvo::WorkerThread>> m_threads;   // guarded by m_lock
};

}  // namespace updater
