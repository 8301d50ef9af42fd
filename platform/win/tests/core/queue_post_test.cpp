// Posted messages: from many threads to one window thread, in order per sender, none
// lost; posts to windows that are gone are dropped.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "karvo/worker_thread.h"
#include "kvwin/queue.h"
#include "kvwin/window_api.h"
#include "support/kvwin_test_support.h"

namespace {

using kvwin::test::PumpFor;
using kvwin::test::PumpUntil;
using kvwin::test::RecordingWnd;

// Posts numbered messages from worker threads and counts what the window's handler sees, then
// posts to windows that are destroyed or whose thread has ended. Each post carries its sender in
// wParam and a running number in lParam, from which the handler can tell a lost or overtaken
// message. Delivery happens only while the test's thread pumps, so a test pumps first and compares
// its counters afterwards.
constexpr UINT kTestPost = WM_USER + 1;

TEST(PostMessageFromWorkers, ArriveOnTheWindowThreadInOrderPerSenderAndNoneIsLost) {
    struct Case {
        int senders;
        int perSender;
    };
    const Case cases[] = {{1, 1000}, {2, 20000}, {4, 5000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.senders << " senders x " << c.perSender);
        const std::thread::id windowThread = std::this_thread::get_id();
        std::vector<int> nextSeq(c.senders, 0);
        // These counters are plain ints because the handler is expected to run on this thread
        // alone; wrongThread counts the calls that break that.
        int received = 0;
        int outOfOrder = 0;
        int wrongThread = 0;
        RecordingWnd window;
        window.SetHandler([&](UINT message, WPARAM wParam, LPARAM lParam, LRESULT*) {
            if (message != kTestPost) return false;
            if (std::this_thread::get_id() != windowThread) ++wrongThread;
            const int sender = static_cast<int>(wParam);
            if (static_cast<int>(lParam) != nextSeq[sender]) ++outOfOrder;
            // Continues from the number that came, not from the one expected, so a gap counts
            // once: expecting 5 and getting 7 adds one to outOfOrder, and 8 is expected next.
            nextSeq[sender] = static_cast<int>(lParam) + 1;
            ++received;
            return true;
        });
        // Limits the log to a message this test does not post, so that up to 40000 posts are not
        // recorded as well.
        window.LogOnly({WM_NULL});
        ASSERT_TRUE(window.CreateMessageWindow(L"PostTarget"));
        const HWND target = window.GetSafeHwnd();

        std::vector<std::unique_ptr<karvo::WorkerThread>> workers;
        // Atomic because several workers may add to it at once, unlike the handler's counters.
        std::atomic<int> failedPosts{0};
        for (int sender = 0; sender < c.senders; ++sender) {
            workers.push_back(std::make_unique<karvo::WorkerThread>());
            // The sender's number is captured by value since the loop variable moves on while the
            // worker runs.
            workers.back()->Start([&, sender] {
                for (int seq = 0; seq < c.perSender; ++seq) {
                    if (!::PostMessage(target, kTestPost, static_cast<WPARAM>(sender), seq)) ++failedPosts;
                }
            });
        }
        const int total = c.senders * c.perSender;
        EXPECT_TRUE(PumpUntil([&] { return received == total; }, 30000));
        // The workers hold references to this iteration's locals, so they have to end before the
        // next case starts.
        for (auto& worker : workers) worker->Join();
        EXPECT_EQ(failedPosts.load(), 0);
        EXPECT_EQ(received, total);
        EXPECT_EQ(outOfOrder, 0);
        EXPECT_EQ(wrongThread, 0);
    }
}

TEST(PostMessage, ToAWindowDestroyedBeforeDeliveryIsDropped) {
    int deliveredToGone = 0;
    int deliveredToOther = 0;
    RecordingWnd gone;
    gone.SetHandler([&](UINT message, WPARAM, LPARAM, LRESULT*) {
        if (message == kTestPost) ++deliveredToGone;
        // Only counts; returning false leaves the message to the default handling.
        return false;
    });
    RecordingWnd other;
    other.SetHandler([&](UINT message, WPARAM, LPARAM, LRESULT*) {
        if (message == kTestPost) ++deliveredToOther;
        return false;
    });
    ASSERT_TRUE(gone.CreateMessageWindow(L"Gone"));
    ASSERT_TRUE(other.CreateMessageWindow(L"Other"));
    const HWND goneHandle = gone.GetSafeHwnd();
    EXPECT_TRUE(::PostMessage(goneHandle, kTestPost, 0, 0));
    // Posted after the one to the other window, so its arrival shows that the queue has already
    // moved past that earlier post.
    EXPECT_TRUE(::PostMessage(other.GetSafeHwnd(), kTestPost, 0, 0));
    gone.DestroyWindow();
    // The same object made into a new window gets a new handle; the old post is not its.
    ASSERT_TRUE(gone.CreateMessageWindow(L"Gone"));
    EXPECT_NE(gone.GetSafeHwnd(), goneHandle);
    EXPECT_TRUE(PumpUntil([&] { return deliveredToOther == 1; }));
    // Leaves a post that was wrongly kept a little more time to turn up before the count is
    // checked.
    PumpFor(20);
    EXPECT_EQ(deliveredToGone, 0);
    EXPECT_FALSE(::PostMessage(goneHandle, kTestPost, 0, 0));
    EXPECT_FALSE(::IsWindow(goneHandle));
    EXPECT_FALSE(::PostMessage(nullptr, kTestPost, 0, 0));
}

TEST(PostMessage, ToAWindowOfAnEndedThreadFails) {
    HWND orphan = nullptr;
    // The thread ends while its window exists; the object outlives the thread.
    RecordingWnd leftover;
    karvo::WorkerThread worker;
    worker.Start([&] {
        leftover.CreateMessageWindow(L"Orphan");
        orphan = leftover.GetSafeHwnd();
    });
    worker.Join();
    // The worker wrote this handle; reading it is in order only after Join.
    ASSERT_NE(orphan, nullptr);
    // The end of the thread took the window with it and also cleared the handle in the object,
    // which itself lives on.
    EXPECT_EQ(leftover.GetSafeHwnd(), nullptr);
    EXPECT_FALSE(::IsWindow(orphan));
    EXPECT_FALSE(::PostMessage(orphan, kTestPost, 0, 0));
    EXPECT_EQ(::SendMessage(orphan, kTestPost, 0, 0), 0);
}

}  // namespace
