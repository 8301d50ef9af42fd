// The task manager's queue, worker and stop, with the pauses shortened where they would
// only slow the suite down.
#include "task_manager_imp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <future>
#include <map>
#include <memory>
#include <thread>

#include "support/recording_task.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// The 5 ms gap keeps the suite fast, while the 5 s stop limit stays far above what a released task
// needs, so Stop gives up on a task only in the test that sets its own short limit.
constexpr TaskManagerTimings kQuick{.taskGapMs = 5, .stopWaitMs = 5000};

}  // namespace

// All three adds come before Start, so the order is fixed before any worker can take a task. The
// manager is declared after the journal and the tasks and is thus destroyed first, while the raw
// pointers it was given still point to live objects; the other tests here keep that order too.
TEST(TaskManagerQueue, NullTaskIsDroppedWithoutCallsAndTheRestRun) {
    TaskJournal journal;
    RecordingTask first(journal, 1), second(journal, 2);
    CTaskManagerImp manager(kQuick);
    manager.AddTask(&first, 0);
    manager.AddTask(nullptr, 0);
    manager.AddTask(&second, 0);
    manager.Start();
    ASSERT_TRUE(journal.WaitFor(2, TaskCall::End));
    EXPECT_EQ(journal.Calls(), SerialCalls({1, 2}));
}

// The gate holds task 1 inside Run while the two adds are made, so the queue is certain to be [2]
// and then [3, 2]. Once the gate opens, the expected order is 1, 3, 2.
TEST(TaskManagerAddTask, NeverWaitsForTheRunningTaskAndFrontRunsRightAfterIt) {
    TaskJournal journal;
    Gate gate;
    RecordingTask running(journal, 1, &gate), back(journal, 2), next(journal, 3);
    CTaskManagerImp manager(kQuick);
    manager.Start();
    manager.AddTask(&running, 0);
    ASSERT_TRUE(journal.WaitFor(1, TaskCall::Run));

    // The adds run on another thread so that a blocking AddTask shows up as a time-out instead of
    // hanging the test. The future from std::async waits for its thread when destroyed, so the
    // failure path has to free that thread before FAIL leaves the test.
    auto adding = std::async(std::launch::async, [&] {
        manager.AddTask(&back, 0);
        manager.AddTask(&next, 1);
    });
    // Read before the gate opens: afterwards even an AddTask that had waited for the running task
    // would be ready.
    const bool returned = adding.wait_for(10s) == std::future_status::ready;
    gate.Open();
    if (!returned) {
        manager.Stop();   // so that a waiting AddTask can return
        FAIL() << "AddTask waited for the running task";
    }

    ASSERT_TRUE(journal.WaitFor(2, TaskCall::End));
    // The running task ran once to its end; the front task came next, not in its place.
    EXPECT_EQ(journal.Calls(), SerialCalls({1, 3, 2}));
}

// Start is not called here: the add with front 1 must bring up the worker by itself. The queue
// goes from [1] to [2, 1], so the end of task 1 marks the end of both.
TEST(TaskManagerAddTask, FrontTaskStartsAManagerThatHasNoWorker) {
    TaskJournal journal;
    RecordingTask queued(journal, 1), urgent(journal, 2);
    CTaskManagerImp manager(kQuick);
    manager.AddTask(&queued, 0);
    manager.AddTask(&urgent, 1);
    ASSERT_TRUE(journal.WaitFor(1, TaskCall::End));
    EXPECT_EQ(journal.Calls(), SerialCalls({2, 1}));
}

TEST(TaskManagerWorker, ConcurrentAddsRunEveryTaskOnceKeepingEachCallersOrder) {
    constexpr int kCallers = 4;
    constexpr int kTasksPerCaller = 50;
    TaskJournal journal;
    std::deque<RecordingTask> tasks;
    // A deque keeps its elements in place as it grows at the end, so the addresses given to
    // AddTask stay valid. Ids run from 0 to 199, and caller c owns c * 50 to c * 50 + 49.
    for (int i = 0; i < kCallers * kTasksPerCaller; ++i) tasks.emplace_back(journal, i);

    // No gap, because 200 tasks with 5 ms between them would add about a second.
    CTaskManagerImp manager({.taskGapMs = 0, .stopWaitMs = 5000});
    manager.Start();
    std::vector<std::thread> callers;
    for (int c = 0; c < kCallers; ++c) {
        callers.emplace_back([&, c] {
            for (int k = 0; k < kTasksPerCaller; ++k) manager.AddTask(&tasks[c * kTasksPerCaller + k], 0);
        });
    }
    for (std::thread& t : callers) t.join();

    // The last task of each caller ends last among that caller's tasks.
    for (int c = 0; c < kCallers; ++c) ASSERT_TRUE(journal.WaitFor((c + 1) * kTasksPerCaller - 1, TaskCall::End));
    const auto calls = journal.Calls();
    // 3 calls * 4 callers * 50 tasks = 600. The check must stop the test on failure, since the
    // loop below reads entries i + 1 and i + 2.
    ASSERT_EQ(calls.size(), size_t{3 * kCallers * kTasksPerCaller});
    std::map<int, int> lastOfCaller;
    for (size_t i = 0; i < calls.size(); i += 3) {
        const int id = calls[i].first;
        ASSERT_EQ(calls[i], std::make_pair(id, TaskCall::Begin));
        ASSERT_EQ(calls[i + 1], std::make_pair(id, TaskCall::Run));
        ASSERT_EQ(calls[i + 2], std::make_pair(id, TaskCall::End));
        // Integer division gives the owner back: id 137 / 50 is caller 2.
        const int caller = id / kTasksPerCaller;
        if (lastOfCaller.count(caller)) {
            // The strict comparison also rules out repeats: 200 triples, with ids rising within
            // each caller's 50, leave room for every task exactly once.
            EXPECT_LT(lastOfCaller[caller], id);
        }
        lastOfCaller[caller] = id;
    }
}

TEST(TaskManagerWorker, IdleWorkerBeginsANewTaskAtOnceAndStopCutsThePauseShort) {
    // A long pause: a worker that polled at that rate would start the task 20 s late, and
    // a stop that waited the pause out would take as long; the bounds leave room between.
    TaskJournal journal;
    RecordingTask task(journal, 1);
    CTaskManagerImp manager({.taskGapMs = 20000, .stopWaitMs = 30000});
    manager.Start();
    // Gives the worker time to find the queue empty and go idle, the state this test is about.
    std::this_thread::sleep_for(20ms);

    const Clock::time_point added = Clock::now();
    manager.AddTask(&task, 0);
    ASSERT_TRUE(journal.WaitFor(1, TaskCall::End, 10s));
    // Uses the time the journal noted for the first call, so delays in waking this thread do not
    // count.
    EXPECT_LT(journal.Entries().front().at - added, 10s);

    const Clock::time_point stopping = Clock::now();
    manager.Stop();
    EXPECT_LT(Clock::now() - stopping, 10s);
}

TEST(TaskManagerStop, WaitsForTheRunningTaskThenNothingElseEverRuns) {
    TaskJournal journal;
    Gate gate;
    RecordingTask running(journal, 1, &gate), queued(journal, 2), later(journal, 3);
    CTaskManagerImp manager(kQuick);
    manager.AddTask(&running, 0);
    manager.AddTask(&queued, 0);
    manager.Start();
    ASSERT_TRUE(journal.WaitFor(1, TaskCall::Run));

    auto stopping = std::async(std::launch::async, [&] { return manager.Stop(); });
    EXPECT_EQ(stopping.wait_for(50ms), std::future_status::timeout) << "Stop returned while the task ran";
    gate.Open();   // the owner cancels the task's work
    EXPECT_EQ(stopping.get(), 0);
    // Read straight after Stop with no WaitFor: the End entry must already be there when Stop
    // returns.
    EXPECT_EQ(journal.Calls(), SerialCalls({1})) << "Stop returned before the task's OnEnd";

    EXPECT_EQ(manager.Start(), 1);
    // Tries both ends of the queue, as a front add would start the worker of a manager that has
    // none yet.
    manager.AddTask(&later, 1);
    manager.AddTask(&later, 0);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(journal.Calls(), SerialCalls({1}));
}

TEST(TaskManagerStop, GivesUpOnATaskThatDoesNotReturnWithoutHarmingTheWorker) {
    TaskJournal journal;
    Gate gate;
    RecordingTask stuck(journal, 1, &gate), queued(journal, 2);
    // Held by pointer so that the manager can be destroyed in mid-test, while its worker is still
    // busy.
    auto manager = std::make_unique<CTaskManagerImp>(TaskManagerTimings{.taskGapMs = 5, .stopWaitMs = 100});
    manager->AddTask(&stuck, 0);
    manager->AddTask(&queued, 0);
    manager->Start();
    ASSERT_TRUE(journal.WaitFor(1, TaskCall::Run));

    const Clock::time_point started = Clock::now();
    auto stopping = std::async(std::launch::async, [&] { return manager->Stop(); });
    if (stopping.wait_for(10s) != std::future_status::ready) {
        // Lets the task end, so that Stop can return and the future's destructor does not hang the
        // test.
        gate.Open();
        FAIL() << "Stop did not give up on the task";
    }
    EXPECT_EQ(stopping.get(), 0);
    // The lower bound equals stopWaitMs: Stop has to use up its whole wait before it gives up.
    EXPECT_GE(Clock::now() - started, 100ms);
    manager.reset();   // the worker is still inside Run

    // The task ends later: the worker finishes it alone, then runs nothing more.
    gate.Open();
    ASSERT_TRUE(journal.WaitFor(1, TaskCall::End));
    // Ten times the 5 ms gap, enough for a worker that wrongly went on to reach task 2.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(journal.Calls(), SerialCalls({1}));
    // Both tasks are locals still in scope, so a destruction counted here could only come from the
    // manager or its worker.
    EXPECT_EQ(journal.Destroyed(), 0);
}
