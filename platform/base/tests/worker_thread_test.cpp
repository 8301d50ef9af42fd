/*
 * Tests the worker thread's bounded wait, join and detach, and the two reset modes of the event
 * they rely on. Events hold a body at a known place, so the tests do not guess how long it runs.
 */
#include "karvo/worker_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>

#include "karvo/event.h"

TEST(WorkerThread, BoundedWaitReportsWhetherTheBodyReturned) {
    // Declared before the thread and so destroyed after it; the body uses it by reference until
    // the destructor's join.
    karvo::Event release(karvo::Event::Reset::Manual);
    karvo::WorkerThread thread;
    ASSERT_TRUE(thread.Start([&] { release.Wait(-1); }));
    EXPECT_FALSE(thread.Start([] {}));   // one body per thread
    EXPECT_NE(thread.Id(), 0u);
    // The body is still blocked on release, so the 20 ms must run out.
    EXPECT_FALSE(thread.WaitFor(20));
    EXPECT_FALSE(thread.Finished());
    release.Set();
    EXPECT_TRUE(thread.WaitFor(2000));
    EXPECT_TRUE(thread.Finished());
    thread.Join();
    // A second Join returns at once; joining a pthread twice is undefined.
    thread.Join();
}

TEST(Event, AutoResetReleasesOneWaitAndManualResetStays) {
    // Starts signalled; the first wait uses the signal up, so the second finds none.
    karvo::Event autoEvent(karvo::Event::Reset::Auto, true);
    EXPECT_TRUE(autoEvent.Wait(0));
    EXPECT_FALSE(autoEvent.Wait(0));
    karvo::Event manual(karvo::Event::Reset::Manual);
    manual.Set();
    EXPECT_TRUE(manual.Wait(0));
    EXPECT_TRUE(manual.Wait(0));
    manual.ResetSignal();
    EXPECT_FALSE(manual.Wait(10));
}

TEST(WorkerThreadDetach, ThreadRunsOnAfterItsOwnerIsGone) {
    // The body owns what it touches, as a detached body must.
    auto release = std::make_shared<karvo::Event>(karvo::Event::Reset::Manual);
    auto finished = std::make_shared<karvo::Event>(karvo::Event::Reset::Manual);
    {
        karvo::WorkerThread worker;
        ASSERT_TRUE(worker.Start([release, finished] {
            release->Wait(-1);
            finished->Set();
        }));
        EXPECT_FALSE(worker.WaitFor(20));
        worker.Detach();
        worker.Join();   // does nothing once detached: the body is still blocked
    }
    // The worker object is gone by now; the body lives on with its own references to both events.
    release->Set();
    EXPECT_TRUE(finished->Wait(5000));
}
