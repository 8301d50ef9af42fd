// The task manager as a caller sees it: the public headers and libMicFetch.so only.
#include "micfetch/task_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/recording_task.h"

using namespace std::chrono_literals;

// The tasks live in an inner block, so the checks after it work on the journal alone, once the
// manager and the tasks are gone.
TEST(TaskManagerRun, TasksQueuedBeforeStartRunInOrderOneAtATimeWithThePause) {
    TaskJournal journal;
    {
        RecordingTask first(journal, 1), second(journal, 2), third(journal, 3);
        CTaskManager* manager = CreateTaskManager();
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->AddTask(&first, 0), 0);
        EXPECT_EQ(manager->AddTask(&second, 0), 0);
        EXPECT_EQ(manager->AddTask(&third, 0), 0);
        std::this_thread::sleep_for(30ms);
        EXPECT_TRUE(journal.Entries().empty()) << "nothing runs before Start";

        EXPECT_EQ(manager->Start(), 1);
        EXPECT_EQ(manager->Start(), 1) << "a second Start changes nothing";
        ASSERT_TRUE(journal.WaitFor(3, TaskCall::End));
        EXPECT_EQ(manager->Stop(), 0);
        EXPECT_EQ(DestroyTaskManager(manager), 1);
        // Has to be checked inside the block, before the tasks' own destructors run at its end.
        EXPECT_EQ(journal.Destroyed(), 0) << "the manager never deletes a task";
    }

    // Strict order with no overlap and no Cancel, all on one worker thread.
    EXPECT_EQ(journal.Calls(), SerialCalls({1, 2, 3}));
    const std::vector<JournalEntry> entries = journal.Entries();
    // Three tasks with Begin, Run and End each; the loops below index on that layout.
    ASSERT_EQ(entries.size(), 9u);
    for (const JournalEntry& e : entries) {
        EXPECT_EQ(e.thread, entries[0].thread);
        EXPECT_NE(e.thread, std::this_thread::get_id());
    }
    // End entries sit at 2, 5 and 8. The loop compares 2 with 3 and 5 with 6, and stops before 8,
    // which has no task after it. Only a lower bound is checked, as a loaded machine may stretch
    // the pause.
    for (size_t end = 2; end + 1 < entries.size(); end += 3) {
        EXPECT_GE(entries[end + 1].at - entries[end].at, 100ms) << "pause after task " << entries[end].taskId;
    }
}

// The manager is never started, so destroying it with two tasks queued must neither run, cancel
// nor delete them; an empty journal after the destruction shows the first two.
TEST(TaskManagerLifecycle, DestroyingLeavesQueuedTasksUntouchedAndAcceptsNull) {
    EXPECT_EQ(DestroyTaskManager(nullptr), 1);

    TaskJournal journal;
    {
        RecordingTask first(journal, 1), second(journal, 2);
        CTaskManager* manager = CreateTaskManager();
        ASSERT_NE(manager, nullptr);
        manager->AddTask(&first, 0);
        manager->AddTask(&second, 0);
        EXPECT_EQ(manager->SyncList(nullptr), 0);
        EXPECT_EQ(DestroyTaskManager(manager), 1);
        EXPECT_TRUE(journal.Entries().empty());
        EXPECT_EQ(journal.Destroyed(), 0);
    }
}

TEST(CBaseTaskSurface, CopiesOfADerivedTaskKeepTheirOwnIdentityAndRun) {
    TaskJournal journal;
    RecordingTask original(journal, 1);
    RecordingTask copy(original);   // through the exported copy constructor

    RecordingTask other(journal, 2);
    CBaseTask& base = other;
    // Assigning through base references copies just the CBaseTask part, so the object keeps its id
    // 2 and its overrides; the journal at the end confirms it by showing 2 and not a second 1.
    CBaseTask& assigned = (base = static_cast<const CBaseTask&>(original));
    EXPECT_EQ(&assigned, &base) << "assignment returns the object itself";

    CTaskManager* manager = CreateTaskManager();
    ASSERT_NE(manager, nullptr);
    manager->AddTask(&copy, 1);   // front 1 also starts a manager without a worker
    // Added at the back, so it follows the copy whether or not the worker has already taken that
    // one.
    manager->AddTask(&other, 0);
    ASSERT_TRUE(journal.WaitFor(2, TaskCall::End));
    // Destroyed without a Stop before it, and while the three tasks are still in scope.
    DestroyTaskManager(manager);
    EXPECT_EQ(journal.Calls(), SerialCalls({1, 2})) << "assignment left the task's own operations in place";
}
