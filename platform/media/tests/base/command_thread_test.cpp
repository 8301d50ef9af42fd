/*
 * Runs a worker that doubles each request until 99 makes it quit, and checks that callers get
 * E_FAIL, not a hang, once it is gone.
 */
#include "karvo/media/command_thread.h"

#include <gtest/gtest.h>

#include <future>

TEST(CommandThread, CallsAreAnsweredInTurnAndEndWithTheWorker) {
    karvo::media::CommandThread thread;
    ASSERT_TRUE(thread.Create([&thread] {
        for (;;) {
            DWORD request = thread.GetRequest();
            if (request == 99) break;   // ends without replying
            thread.Reply(request * 2);
        }
    }));
    // A second worker is refused while the first one runs.
    EXPECT_FALSE(thread.Create([] {}));
    EXPECT_EQ(thread.CallWorker(21), 42u);
    EXPECT_EQ(thread.CallWorker(5), 10u);
    // Called from another thread so that the wait for it can be bounded.
    auto last = std::async(std::launch::async, [&] { return thread.CallWorker(99); });
    ASSERT_EQ(last.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(static_cast<HRESULT>(last.get()), E_FAIL);
    EXPECT_EQ(static_cast<HRESULT>(thread.CallWorker(1)), E_FAIL);   // nobody left to answer
    thread.Close();
    EXPECT_FALSE(thread.ThreadExists());
}
