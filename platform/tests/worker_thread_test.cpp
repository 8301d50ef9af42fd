#include "karvo/worker_thread.h"

#include <gtest/gtest.h>

#include <memory>

using namespace karvo;

TEST(WorkerThreadDetach, ThreadRunsOnAfterItsOwnerIsGone) {
    // The body owns what it touches, as a detached body must.
    auto release = std::make_shared<Event>(Event::Reset::Manual);
    auto finished = std::make_shared<Event>(Event::Reset::Manual);
    {
        WorkerThread worker;
        ASSERT_TRUE(worker.Start([release, finished] {
            release->Wait(-1);
            finished->Set();
        }));
        EXPECT_FALSE(worker.WaitFor(20));
        worker.Detach();
        worker.Join();   // does nothing once detached: the body is still blocked
    }
    release->Set();
    EXPECT_TRUE(finished->Wait(5000));
}
