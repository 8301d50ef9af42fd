// The exported entry points that make and destroy a task manager.
#include "micfetch/task_manager.h"

#include <new>

#include "task_manager_imp.h"

CTaskManager::~CTaskManager() = default;

CTaskManager* CreateTaskManager() {
    try {
        return new CTaskManagerImp();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

int DestroyTaskManager(CTaskManager* manager) {
    delete manager;
    return 1;
}
