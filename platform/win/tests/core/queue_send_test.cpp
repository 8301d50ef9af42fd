// Sends between threads: blocking until answered, nested sends back to the sender, and
// prompt zero answers when the window or its thread is gone.
#include <gtest/gtest.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "karvo/event.h"
#include "karvo/worker_thread.h"
#include "kvwin/queue.h"
#include "kvwin/styles.h"
#include "kvwin/window_api.h"
#include "support/kvwin_test_support.h"

namespace {

using Clock = std::chrono::steady_clock;
using kvwin::test::PumpUntil;
using kvwin::test::RecordingWnd;
using kvwin::test::WindowThread;

// Sends messages between threads and checks the answers, the time they take and the thread that
// handles them. A send to another thread's window blocks its caller until that window's thread
// runs the handler, which it can do while pumping or while waiting in a send of its own. So where
// a worker sends to a window of the test's thread, the test pumps until the answer is in and joins
// the worker after that. Answers start at -1, a value no handler here returns, to mark that
// nothing has come back yet. Further tests cover waiting with an extra descriptor, sends whose
// starter goes on working, and calls run on a window's thread.
constexpr UINT kAsk = WM_USER + 10;
constexpr UINT kAskBack = WM_USER + 11;

// Whole milliseconds, cut off rather than rounded: 29.9 ms counts as 29, so a check for at least
// 30 cannot pass early.
long long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

TEST(SendMessageAcrossThreads, BlocksUntilTheHandlerReturnsAndGetsItsResult) {
    RecordingWnd window;
    std::thread::id handledOn;
    window.SetHandler([&](UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
        if (message != kAsk) return false;
        handledOn = std::this_thread::get_id();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        *result = static_cast<LRESULT>(wParam) * 2;
        return true;
    });
    ASSERT_TRUE(window.CreateMessageWindow(L"SendTarget"));
    std::atomic<LRESULT> answer{-1};
    std::atomic<long long> blockedMs{0};
    karvo::WorkerThread worker;
    worker.Start([&, target = window.GetSafeHwnd()] {
        const auto start = Clock::now();
        answer = ::SendMessage(target, kAsk, 21, 0);
        blockedMs = MsSince(start);
    });
    // Pumping has to come before Join, because the worker's send is answered on this thread.
    EXPECT_TRUE(PumpUntil([&] { return answer.load() != -1; }));
    worker.Join();
    EXPECT_EQ(answer.load(), 42);
    // blockedMs is stored after answer, so it is final only once the worker has been joined. The
    // handler's sleep of 30 ms is the least the sender must have waited.
    EXPECT_GE(blockedMs.load(), 30);
    EXPECT_EQ(handledOn, std::this_thread::get_id());
}

TEST(SendMessageAcrossThreads, NestedSendsBackToTheSenderDoNotDeadlock) {
    // The GUI thread's window answers kAskBack; the worker's window answers kAsk by
    // sending kAskBack to the GUI thread, which is blocked in its own send to the worker.
    RecordingWnd guiWindow;
    guiWindow.SetHandler([](UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
        if (message != kAskBack) return false;
        *result = static_cast<LRESULT>(wParam) + 100;
        return true;
    });
    ASSERT_TRUE(guiWindow.CreateMessageWindow(L"Gui"));
    const HWND gui = guiWindow.GetSafeHwnd();
    // The handler runs on the second thread, so its send to gui crosses back to the thread that is
    // waiting for this very answer.
    WindowThread other([gui](UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
        if (message != kAsk) return false;
        *result = ::SendMessage(gui, kAskBack, wParam, 0) + 1;
        return true;
    });
    const auto start = Clock::now();
    // The 5 travels to the other thread and back here as kAskBack, which gives 105; the other
    // handler adds 1, so 106 is returned.
    EXPECT_EQ(::SendMessage(other.Window(), kAsk, 5, 0), 106);
    EXPECT_LT(MsSince(start), 5000);

    // And the other way round: the worker's own send waits while the GUI thread answers
    // it with a send back to the worker.
    RecordingWnd relay;
    // Three sends are open at once here: the sender's to relay, relay's to the other thread, and
    // that thread's kAskBack to this one.
    relay.SetHandler([&](UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
        if (message != kAsk) return false;
        *result = ::SendMessage(other.Window(), kAsk, wParam, 0) * 10;
        return true;
    });
    ASSERT_TRUE(relay.CreateMessageWindow(L"Relay"));
    std::atomic<LRESULT> answer{-1};
    karvo::WorkerThread sender;
    sender.Start([&, target = relay.GetSafeHwnd()] { answer = ::SendMessage(target, kAsk, 1, 0); });
    EXPECT_TRUE(PumpUntil([&] { return answer.load() != -1; }));
    EXPECT_TRUE(kvwin::JoinServingSends(sender, 5000));
    // From the inside out: kAskBack turns 1 into 101, the other thread makes it 102, and relay
    // multiplies that by 10.
    EXPECT_EQ(answer.load(), 1020);
}

TEST(SendMessageAcrossThreads, ReturnsZeroAtOnceWhenTheWindowOrItsThreadIsGone) {
    struct Case {
        const char* what;
        // Called inside the loop rather than when the table is built, so each target is made and
        // taken away right before its own send.
        std::function<HWND()> makeTarget;
    };
    RecordingWnd destroyed;
    // Its handler would answer 9, so a 0 cannot have come from it. Stop ends the thread while the
    // object stays until the end of the test.
    auto keepAlive = std::make_unique<WindowThread>([](UINT, WPARAM, LPARAM, LRESULT* result) {
        *result = 9;
        return true;
    });
    const Case cases[] = {
        {"destroyed window",
         [&] {
             destroyed.CreateMessageWindow(L"Destroyed");
             const HWND hwnd = destroyed.GetSafeHwnd();
             destroyed.DestroyWindow();
             return hwnd;
         }},
        {"ended thread",
         [&] {
             const HWND hwnd = keepAlive->Window();
             keepAlive->Stop();
             return hwnd;
         }},
        {"null handle", [] { return HWND{}; }},
        {"never a window", [] { return reinterpret_cast<HWND>(uintptr_t{0x7fffffff}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HWND target = c.makeTarget();
        std::atomic<LRESULT> answer{-1};
        std::atomic<long long> tookMs{-1};
        karvo::WorkerThread worker;
        worker.Start([&] {
            const auto start = Clock::now();
            answer = ::SendMessage(target, kAsk, 0, 0);
            tookMs = MsSince(start);
        });
        // This thread does not pump here. None of the targets has a living window, so the send has
        // to come back without help from anyone.
        EXPECT_TRUE(worker.WaitFor(5000));
        worker.Join();
        EXPECT_EQ(answer.load(), 0);
        EXPECT_LT(tookMs.load(), 1000);
    }
}

TEST(SendMessageAcrossThreads, SendsOvertakeMessagesPostedBeforeThem) {
    // While the window's thread is busy, a worker posts three messages and another then
    // sends one: the send is answered before the posts are delivered, as on Windows.
    constexpr UINT kBusy = WM_USER + 12;
    constexpr UINT kPosted = WM_USER + 13;
    // Written only by the handler and read only by the pumping thread, which are the same thread,
    // so it needs no lock.
    std::vector<UINT> order;
    std::atomic<bool> postsQueued{false};
    std::atomic<bool> sendStarting{false};
    RecordingWnd window;
    window.SetHandler([&](UINT message, WPARAM, LPARAM, LRESULT*) {
        if (message == kBusy) {
            while (!sendStarting.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));   // the send is queued by now
            return true;
        }
        if (message == kPosted || message == kAsk) {
            order.push_back(message);
            return true;
        }
        return false;
    });
    ASSERT_TRUE(window.CreateMessageWindow(L"Busy"));
    const HWND target = window.GetSafeHwnd();
    // Queued before the workers start, so the pump dispatches it first, and its handler then holds
    // this thread while the posts and the send pile up.
    ASSERT_TRUE(::PostMessage(target, kBusy, 0, 0));
    karvo::WorkerThread poster;
    poster.Start([&] {
        for (int i = 0; i < 3; ++i) ::PostMessage(target, kPosted, 0, 0);
        // Set only after all three posts, and the sender waits for it, so the posts are certain to
        // be older than the send.
        postsQueued = true;
    });
    karvo::WorkerThread sender;
    sender.Start([&] {
        while (!postsQueued.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Has to be set before the send: the send cannot return until kBusy's handler is over, and
        // that handler waits for this flag.
        sendStarting = true;
        ::SendMessage(target, kAsk, 0, 0);
    });
    EXPECT_TRUE(PumpUntil([&] { return order.size() == 4; }));
    poster.Join();
    sender.Join();
    EXPECT_EQ(order, (std::vector<UINT>{kAsk, kPosted, kPosted, kPosted}));
}

TEST(SendMessageAcrossThreads, QueuedSendIsAnsweredWithZeroWhenTheTargetThreadEnds) {
    // The target thread has a window but never looks at its queue before it ends.
    karvo::Event windowMade(karvo::Event::Reset::Manual);
    karvo::Event sendQueued(karvo::Event::Reset::Manual);
    HWND target = nullptr;
    karvo::WorkerThread busy;
    busy.Start([&] {
        RecordingWnd window;
        window.CreateMessageWindow(L"Busy");
        target = window.GetSafeHwnd();
        windowMade.Set();
        // Waits on an event instead of the message queue, so the send stays queued and unanswered
        // until the window goes.
        sendQueued.Wait(5000);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The object goes first (destroying the window), then the thread ends; the queued
        // send must not wait for anybody.
    });
    // The worker stores target before it sets the event, so the handle can be used from here on.
    ASSERT_TRUE(windowMade.Wait(5000));
    std::atomic<LRESULT> answer{-1};
    karvo::WorkerThread sender;
    sender.Start([&] {
        // The send itself blocks, so the signal has to come first; the 20 ms sleep on the other
        // side gives the send time to be queued. If it comes later still, the window is already
        // gone and the answer is 0 as well.
        sendQueued.Set();
        answer = ::SendMessage(target, kAsk, 0, 0);
    });
    EXPECT_TRUE(sender.WaitFor(5000));
    sender.Join();
    busy.Join();
    EXPECT_EQ(answer.load(), 0);
}

TEST(SendMessageAcrossThreads, ShortLivedSendersEachGetTheirAnswerAndEndAtOnce) {
    // Each sender's thread ends right after its answer; the answering thread must be done
    // with the sender's wake descriptor before that descriptor can close.
    RecordingWnd window;
    window.SetHandler([](UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
        if (message != kAsk) return false;
        *result = static_cast<LRESULT>(wParam) * 3;
        return true;
    });
    ASSERT_TRUE(window.CreateMessageWindow(L"Busy"));
    constexpr int kSenders = 40;
    std::vector<std::unique_ptr<karvo::WorkerThread>> senders;
    std::atomic<int> right{0};
    for (int i = 0; i < kSenders; ++i) {
        senders.push_back(std::make_unique<karvo::WorkerThread>());
        senders.back()->Start([&, i, target = window.GetSafeHwnd()] {
            if (::SendMessage(target, kAsk, static_cast<WPARAM>(i), 0) == i * 3) ++right;
        });
    }
    // Reaches 40 only when each sender got three times its own number, for example 21 for sender
    // 7.
    EXPECT_TRUE(PumpUntil([&] { return right.load() == kSenders; }, 10000));
    for (auto& sender : senders) sender->Join();
    EXPECT_EQ(right.load(), kSenders);
}

TEST(WindowObject, DeletedOnAnotherThreadHasItsWindowDestroyedOnItsOwnThread) {
    auto parent = std::make_unique<kvwin::Wnd>();
    ASSERT_TRUE(parent->CreateMessageWindow(L"Doomed"));
    const HWND hwnd = parent->GetSafeHwnd();
    // The child's object lives on, so its WM_DESTROY shows where the parent was destroyed.
    RecordingWnd child;
    // A default id stands for no thread, so the comparison at the end also fails if WM_DESTROY
    // never arrives.
    std::thread::id destroyedOn;
    child.SetHandler([&](UINT message, WPARAM, LPARAM, LRESULT*) {
        if (message == WM_DESTROY) destroyedOn = std::this_thread::get_id();
        return false;
    });
    ASSERT_TRUE(child.CreateEx(0, L"Child", L"", WS_CHILD, 0, 0, 1, 1, hwnd, 1));
    // A message still queued for the object must find nothing once it is gone.
    ASSERT_TRUE(::PostMessage(hwnd, kAsk, 0, 0));
    std::atomic<bool> deleted{false};
    karvo::WorkerThread worker;
    worker.Start([&] {
        // The window belongs to the test's thread, so its destruction has to be carried out there;
        // that is why the test pumps until deleted is set instead of joining straight away.
        parent.reset();
        deleted = true;
    });
    EXPECT_TRUE(PumpUntil([&] { return deleted.load(); }));
    worker.Join();
    // Pumps a little longer, so that a kAsk still in the queue would be dispatched now that its
    // object is gone.
    kvwin::test::PumpFor(10);
    EXPECT_EQ(destroyedOn, std::this_thread::get_id());
    EXPECT_FALSE(::IsWindow(hwnd));
    // The child window went down with its parent, and its surviving object was told so.
    EXPECT_EQ(child.GetSafeHwnd(), nullptr);
}

TEST(WaitServingSends, ReturnsForTheExtraDescriptorOrTheTimeOut) {
    const int fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    ASSERT_GE(fd, 0);
    auto start = Clock::now();
    // The condition is never true, so only the descriptor or the time limit can end the wait.
    // Nothing has been written to the descriptor yet, which leaves the 30 ms.
    EXPECT_EQ(kvwin::WaitServingSends([] { return false; }, kvwin::ServingWait{fd, 30}), kvwin::WaitOutcome::TimedOut);
    EXPECT_GE(MsSince(start), 30);
    const uint64_t one = 1;
    // An eventfd is readable while its counter is not zero, so this write makes the next wait end
    // long before its 5000 ms.
    ASSERT_EQ(::write(fd, &one, sizeof one), static_cast<ssize_t>(sizeof one));
    EXPECT_EQ(kvwin::WaitServingSends([] { return false; }, kvwin::ServingWait{fd, 5000}),
              kvwin::WaitOutcome::ExtraFdReady);
    ::close(fd);
}

TEST(DeferredSend, AnswerArrivesOnTheWakeDescriptorWhileTheStarterGoesOn) {
    RecordingWnd window;
    window.SetHandler([](UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
        if (message != kAsk) return false;
        *result = static_cast<LRESULT>(wParam) + 1;
        return true;
    });
    ASSERT_TRUE(window.CreateMessageWindow(L"Deferred"));
    // Created without EFD_NONBLOCK, so the listener's read sleeps until the answer is signalled.
    const int fd = ::eventfd(0, EFD_CLOEXEC);
    std::atomic<LRESULT> result{-1};
    std::atomic<bool> readyBeforeAnswer{false};
    karvo::WorkerThread listener;
    listener.Start([&, target = window.GetSafeHwnd()] {
        kvwin::DeferredSend send;
        // Giving up here leaves result at -1, which makes the pump below run into its time limit
        // and fail the test.
        if (!send.Start(target, kAsk, 41, 0, fd)) return;
        readyBeforeAnswer = !send.Answered();
        uint64_t value = 0;
        // The read completes only after the descriptor was signalled, and by then the answer can
        // be fetched.
        if (::read(fd, &value, sizeof value) == sizeof value) result = send.Result();
    });
    EXPECT_TRUE(PumpUntil([&] { return result.load() != -1; }));
    listener.Join();
    EXPECT_EQ(result.load(), 42);
    ::close(fd);

    kvwin::DeferredSend toNobody;
    // A send that could not start counts as answered with 0, so a caller that asks for its result
    // does not wait for ever. No wake is due, which is why -1 will do as the descriptor.
    EXPECT_FALSE(toNobody.Start(nullptr, kAsk, 0, 0, -1));
    EXPECT_TRUE(toNobody.Answered());
    EXPECT_EQ(toNobody.Result(), 0);
}

TEST(CallOnWindowThread, RunsTheCallOnTheWindowsThreadAndWaits) {
    WindowThread other;
    std::thread::id ranOn;
    // The call has finished when this returns, so ranOn can be read without a lock.
    EXPECT_TRUE(kvwin::CallOnWindowThread(other.Window(), [&] { ranOn = std::this_thread::get_id(); }));
    EXPECT_NE(ranOn, std::thread::id{});
    EXPECT_NE(ranOn, std::this_thread::get_id());
    // Taken before Stop, so that the second call gets a handle that was once valid.
    const HWND gone = other.Window();
    other.Stop();
    bool ran = false;
    // The false result goes with the call not having run at all; it is not carried out on the
    // calling thread instead.
    EXPECT_FALSE(kvwin::CallOnWindowThread(gone, [&] { ran = true; }));
    EXPECT_FALSE(ran);
}

}  // namespace
