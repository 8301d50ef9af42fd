// The exported pieces of CBaseTask that a caller's derived task links against.
#include "micfetch/base_task.h"

CBaseTask::CBaseTask() = default;

CBaseTask::CBaseTask(const CBaseTask&) = default;

CBaseTask& CBaseTask::operator=(const CBaseTask&) {
    return *this;
}
