// The library's task manager: a queue of task pointers run in order by one worker thread.
#pragma once

#include <list>
#include <memory>
#include <mutex>

#include "karvo/event.h"
#include "karvo/worker_thread.h"
#include "micfetch/task_manager.h"

// Pause from one task's OnEnd returning to the next task's OnBegin, in ms.
constexpr int kTaskGapMs = 100;
// How long Stop waits for a running task before it lets the worker finish alone, in ms.
constexpr int kStopWaitMs = 3000;

struct TaskManagerTimings {
    int taskGapMs = kTaskGapMs;
    int stopWaitMs = kStopWaitMs;
};

class CTaskManagerImp final : public CTaskManager {
public:
    // Tests shorten the timings; the library always uses the defaults.
    explicit CTaskManagerImp(TaskManagerTimings timings = {});
    ~CTaskManagerImp() override;

    int AddTask(CBaseTask* task, int front) override;
    int SyncList(CBaseTask* task) override;
    int Start() override;
    int Stop() override;

private:
    // Everything the worker touches. The worker holds its own reference, so a worker
    // that Stop gave up waiting for never reaches into a destroyed manager.
    struct TaskQueue {
        explicit TaskQueue(TaskManagerTimings t) : timings(t) {}

        const TaskManagerTimings timings;
        std::mutex listLock;
        std::list<CBaseTask*> tasks;   // guarded by listLock; front runs next
        bool stopped = false;          // guarded by listLock; never cleared
        karvo::Event stopEvent{karvo::Event::Reset::Manual};   // cuts the pause short
        karvo::Event workEvent{karvo::Event::Reset::Auto};     // wakes an idle worker
    };

    static void ThreadProc(const std::shared_ptr<TaskQueue>& queue);

    // Starts a worker unless one exists or the manager is stopped; the caller holds
    // m_accessLock.
    void StartWorkerLocked();

    const std::shared_ptr<TaskQueue> m_queue;
    std::mutex m_accessLock;
    std::unique_ptr<karvo::WorkerThread> m_worker;   // guarded by m_accessLock
};
