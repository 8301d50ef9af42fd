/*
 * Checks that the body of a detached worker still runs to its end after the WorkerThread object is
 * destroyed.
 */
#include "karvo/worker_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

TEST(WorkerThreadDetach, LetsTheBodyFinishAfterItsObjectIsGone) {
    // Shared and captured by copy, because the body may outlast this scope.
    auto release = std::make_shared<karvo::Event>(karvo::Event::Reset::Manual);
    auto finished = std::make_shared<std::atomic<bool>>(false);
    {
        karvo::WorkerThread thread;
        ASSERT_TRUE(thread.Start([release, finished] {
            release->Wait(-1);
            *finished = true;
        }));
        // The body is still blocked on the event, so this wait must time out.
        EXPECT_FALSE(thread.WaitFor(20));
        thread.Detach();
        thread.Join();   // does not wait for a detached thread
    }
    release->Set();
    // Polls for about two seconds at least before giving up.
    for (int i = 0; i < 2000 && !*finished; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(*finished);
}
