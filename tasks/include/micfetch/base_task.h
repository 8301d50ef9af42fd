// The task a caller hands to the task manager: it derives from CBaseTask and links
// against the constructors and the table of virtual operations exported here.
#pragma once

#include "micfetch/export.h"

// The order of the virtual operations is shared with the callers' builds: never reorder,
// insert or remove one. There is deliberately no virtual destructor, so a task is deleted
// by its owner through its own class; the protected destructor keeps anyone from
// deleting it through a CBaseTask pointer.
class MICFETCH_API CBaseTask {
public:
    CBaseTask();
    CBaseTask(const CBaseTask& other);
    CBaseTask& operator=(const CBaseTask& other);

    // Called on the manager's worker thread, in this order, once each: OnBegin, Run,
    // OnEnd. Their results are ignored; a task reports its outcome to its owner itself.
    virtual int OnBegin() = 0;
    virtual int OnEnd() = 0;
    virtual int Run() = 0;
    // Never called by the manager; a task's owner cancels the task's work itself.
    virtual int Cancel() = 0;

protected:
    ~CBaseTask() = default;
};
