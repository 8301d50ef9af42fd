// The task manager: runs the caller's tasks one after another, in the order they were
// queued, on one worker thread of its own. It never copies or deletes a task.
#pragma once

#include "micfetch/base_task.h"
#include "micfetch/export.h"

// The order of the virtual operations is shared with the callers' builds: never reorder,
// insert or remove one.
class MICFETCH_API CTaskManager {
public:
    // Stops the manager as Stop does (with the same bound) and frees it; queued tasks
    // are left untouched. Prefer DestroyTaskManager.
    virtual ~CTaskManager();

    // Queues a task and returns 0. With front 1 the task runs next: right after the
    // task that is running now, if any, which is never interrupted or waited for; a
    // manager without a worker is then started. Any other front appends the task and
    // starts nothing. A null task is dropped from the queue without any call. Tasks
    // run one at a time, at least 100 ms apart (from one task's OnEnd returning to the
    // next one's OnBegin). Tasks queued after Stop never run.
    virtual int AddTask(CBaseTask* task, int front) = 0;

    // Returns 0 once no other thread is changing the queue; the task is not used.
    virtual int SyncList(CBaseTask* task) = 0;

    // Starts the worker if there is none and returns 1 in every case. After Stop it
    // starts nothing: Stop is final.
    virtual int Start() = 0;

    // Stops the manager for good and returns 0. No task begins once Stop has been
    // called; tasks still queued are never run nor touched again (the caller still owns
    // them).
    //
    // A running task is not interrupted: the manager calls nothing on it (Cancel is
    // never called). Stop waits up to 3 seconds for it to end. The owner of a task that
    // may take longer cancels the task's own work, before or during Stop (for example
    // by shutting down the task's socket so that a blocked receive returns); Stop then
    // returns as soon as the task's OnEnd has returned.
    //
    // When the task is still running after those 3 seconds, Stop returns without
    // waiting further. The worker then finishes that one task by itself (its Run
    // returns, then OnEnd is called as usual), runs nothing else, and ends without
    // touching the manager, which may be destroyed meanwhile. The owner must keep such
    // a task alive until its OnEnd has run; the task can tell by itself, for example
    // by a flag it sets in OnEnd.
    virtual int Stop() = 0;

protected:
    CTaskManager() = default;
    CTaskManager(const CTaskManager&) = delete;
    CTaskManager& operator=(const CTaskManager&) = delete;
};

extern "C" {

// Makes a manager without starting it; null when it cannot be made.
MICFETCH_API CTaskManager* CreateTaskManager();

// Destroys a manager made by CreateTaskManager (stopping it first, as Stop does) and
// returns 1; a null manager is accepted and also gives 1.
MICFETCH_API int DestroyTaskManager(CTaskManager* manager);

}
