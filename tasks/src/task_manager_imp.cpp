// Runs queued tasks strictly one at a time, in order, with a pause between them.
#include "task_manager_imp.h"

#include <new>
#include <utility>

CTaskManagerImp::CTaskManagerImp(TaskManagerTimings timings)
    : m_queue(std::make_shared<TaskQueue>(timings)) {}

CTaskManagerImp::~CTaskManagerImp() {
    Stop();
}

int CTaskManagerImp::AddTask(CBaseTask* task, int front) {
    try {
        {
            std::lock_guard<std::mutex> guard(m_queue->listLock);
            // The running task has already left the queue, so the front is always the
            // next one to begin and an insertion there cannot displace it.
            if (front == 1) m_queue->tasks.push_front(task);
            else m_queue->tasks.push_back(task);
        }
        m_queue->workEvent.Set();
        if (front == 1) {
            std::lock_guard<std::mutex> guard(m_accessLock);
            StartWorkerLocked();
        }
    } catch (const std::bad_alloc&) {
        // The result is fixed at 0 for callers; the task is simply not queued.
    }
    return 0;
}

int CTaskManagerImp::SyncList(CBaseTask*) {
    std::lock_guard<std::mutex> guard(m_queue->listLock);
    return 0;
}

int CTaskManagerImp::Start() {
    std::lock_guard<std::mutex> guard(m_accessLock);
    StartWorkerLocked();
    return 1;
}

void CTaskManagerImp::StartWorkerLocked() {
    if (m_worker) return;
    {
        std::lock_guard<std::mutex> guard(m_queue->listLock);
        if (m_queue->stopped) return;
    }
    try {
        auto worker = std::make_unique<karvo::WorkerThread>();
        std::shared_ptr<TaskQueue> queue = m_queue;
        // When no thread can be made the queue simply does not run; Start still gives 1.
        if (worker->Start([queue] { ThreadProc(queue); })) m_worker = std::move(worker);
    } catch (const std::bad_alloc&) {
    }
}

int CTaskManagerImp::Stop() {
    {
        std::lock_guard<std::mutex> guard(m_queue->listLock);
        m_queue->stopped = true;
    }
    m_queue->stopEvent.Set();
    m_queue->workEvent.Set();

    std::unique_ptr<karvo::WorkerThread> worker;
    {
        std::lock_guard<std::mutex> guard(m_accessLock);
        worker = std::move(m_worker);
    }
    if (!worker) return 0;
    if (worker->WaitFor(m_queue->timings.stopWaitMs)) worker->Join();
    else worker->Detach();   // it owns the queue and begins nothing more
    return 0;
}

void CTaskManagerImp::ThreadProc(const std::shared_ptr<TaskQueue>& queue) {
    for (;;) {
        CBaseTask* task = nullptr;
        bool idle = false;
        {
            std::lock_guard<std::mutex> guard(queue->listLock);
            // Checked under the lock so that no task begins once Stop has set the flag.
            if (queue->stopped) return;
            idle = queue->tasks.empty();
            if (!idle) {
                task = queue->tasks.front();
                queue->tasks.pop_front();
            }
        }
        if (idle) {
            queue->workEvent.Wait(-1);
            continue;
        }
        if (!task) continue;   // a null entry is dropped without a call
        task->OnBegin();
        task->Run();
        task->OnEnd();
        if (queue->stopEvent.Wait(queue->timings.taskGapMs)) return;
    }
}
