// Nested modal loops: the thread keeps serving timers, posts and sends inside them; an
// outer loop ended from inside an inner one returns after it; a quit ends every loop.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "karvo/worker_thread.h"
#include "kvwin/modal.h"
#include "kvwin/queue.h"
#include "kvwin/window_api.h"
#include "support/kvwin_test_support.h"

namespace {

using kvwin::test::PumpUntil;
using kvwin::test::RecordingWnd;

// Runs modal loops from inside message handlers and checks what they return and in which order.
// The usual path is a posted message whose handler calls RunModalLoop, which dispatches further
// messages on the same thread until EndModalLoop names its window and supplies the return value. A
// quit or the window's destruction gives -1 instead. Work is posted before the loop that should
// handle it starts, because the call to RunModalLoop does not return until that loop is over.
constexpr UINT kRunModal = WM_USER + 20;
constexpr UINT kPing = WM_USER + 21;
constexpr UINT kModalAsk = WM_USER + 22;
constexpr UINT_PTR kTickTimer = 7;
constexpr UINT_PTR kEndTimer = 8;

TEST(ModalLoop, TimersPostsAndSendsKeepRunningInsideANestedLoop) {
    RecordingWnd modal;
    ASSERT_TRUE(modal.CreateMessageWindow(L"Modal"));
    int ticks = 0;
    int pings = 0;
    int sends = 0;
    int modalResult = 0;
    RecordingWnd other;
    other.SetHandler([&](UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
        switch (message) {
        case WM_TIMER:
            if (wParam == kTickTimer) ++ticks;
            // The loop is named by its window, so a handler of a different window can end it; the
            // 5 becomes RunModalLoop's return value.
            if (wParam == kEndTimer) kvwin::EndModalLoop(modal.GetSafeHwnd(), 5);
            return true;
        case kPing:
            ++pings;
            return true;
        case kModalAsk:
            ++sends;
            *result = 3;
            return true;
        case kRunModal:
            // The loop runs inside the handler of a posted message.
            modalResult = kvwin::RunModalLoop(modal.GetSafeHwnd());
            return true;
        default:
            return false;
        }
    });
    ASSERT_TRUE(other.CreateMessageWindow(L"Other"));
    // Nothing runs yet: the post waits until PumpUntil dispatches it. Both timers are set by then,
    // so their ticks fall due while the nested loop is running.
    ASSERT_TRUE(other.PostMessage(kRunModal));
    other.SetTimer(kTickTimer, 20);
    other.SetTimer(kEndTimer, 300);
    std::atomic<LRESULT> sendAnswer{-1};
    karvo::WorkerThread worker;
    worker.Start([&, target = other.GetSafeHwnd()] {
        for (int i = 0; i < 100; ++i) ::PostMessage(target, kPing, 0, 0);
        sendAnswer = ::SendMessage(target, kModalAsk, 0, 0);
    });
    // modalResult stays 0 for as long as the nested loop runs, so the pump can stop only once that
    // loop has returned its 5.
    EXPECT_TRUE(PumpUntil([&] { return modalResult != 0; }, 10000));
    worker.Join();
    EXPECT_EQ(modalResult, 5);
    EXPECT_GE(ticks, 5);   // 15 due; a loaded machine runs fewer
    EXPECT_EQ(pings, 100);
    EXPECT_EQ(sends, 1);
    EXPECT_EQ(sendAnswer.load(), 3);
}

TEST(ModalLoop, AnOuterLoopEndedFromAnInnerOneReturnsAfterTheInner) {
    RecordingWnd outer;
    RecordingWnd inner;
    ASSERT_TRUE(outer.CreateMessageWindow(L"Outer"));
    ASSERT_TRUE(inner.CreateMessageWindow(L"Inner"));
    std::vector<int> returned;
    inner.SetHandler([&](UINT message, WPARAM, LPARAM, LRESULT*) {
        if (message == kPing) {
            // The outer loop cannot return here, as the inner one is still above it on the stack;
            // its 11 has to be kept until the inner loop is over.
            EXPECT_TRUE(kvwin::EndModalLoop(outer.GetSafeHwnd(), 11));
            inner.PostMessage(kModalAsk);   // ends the inner loop a little later
            return true;
        }
        if (message == kModalAsk) {
            EXPECT_TRUE(kvwin::EndModalLoop(inner.GetSafeHwnd(), 22));
            return true;
        }
        return false;
    });
    outer.SetHandler([&](UINT message, WPARAM, LPARAM, LRESULT*) {
        if (message != kRunModal) return false;
        inner.PostMessage(kPing);
        // Stores 22 first. Only when this handler returns does control get back to the outer loop,
        // which then ends with 11, hence the order {22, 11}.
        returned.push_back(kvwin::RunModalLoop(inner.GetSafeHwnd()));
        // The inner loop no longer counts, while the outer one, which is dispatching this very
        // handler, still does.
        EXPECT_EQ(kvwin::ModalDepth(), 1);
        return true;
    });
    outer.PostMessage(kRunModal);
    returned.push_back(kvwin::RunModalLoop(outer.GetSafeHwnd()));
    EXPECT_EQ(returned, (std::vector<int>{22, 11}));
    EXPECT_EQ(kvwin::ModalDepth(), 0);
}

TEST(ModalLoop, QuitEndsEveryLoopAfterEarlierPostsAndLaterLoopsAtOnce) {
    RecordingWnd window;
    ASSERT_TRUE(window.CreateMessageWindow(L"Quitter"));
    std::vector<int> returned;
    bool postBeforeQuitHandled = false;
    int thirdLoop = 0;
    window.SetHandler([&](UINT message, WPARAM, LPARAM, LRESULT*) {
        if (message == kRunModal) {
            // Queued ahead of the quit, so the nested loop has to deliver it before the quit makes
            // that loop return.
            window.PostMessage(kPing);
            ::PostQuitMessage(3);
            returned.push_back(kvwin::RunModalLoop(window.GetSafeHwnd()));
            // The quit is still pending after the nested loop, because a modal loop leaves it in
            // place. This new loop therefore returns -1 at once instead of waiting for messages.
            thirdLoop = kvwin::RunModalLoop(window.GetSafeHwnd());
            return true;
        }
        if (message == kPing) {
            postBeforeQuitHandled = true;
            return true;
        }
        return false;
    });
    window.PostMessage(kRunModal);
    returned.push_back(kvwin::RunModalLoop(window.GetSafeHwnd()));
    // The first -1 comes from the loop nested in the handler, the second from the loop that
    // dispatched kRunModal.
    EXPECT_EQ(returned, (std::vector<int>{-1, -1}));
    EXPECT_EQ(thirdLoop, -1);
    EXPECT_TRUE(postBeforeQuitHandled);
    // The thread's own loop takes the quit and its code; loops run normally again.
    EXPECT_EQ(kvwin::RunMessageLoop(), 3);
    // Stays in the queue while the handler is replaced below, so the new handler is the one that
    // receives it and ends the loop with 9.
    window.PostMessage(kModalAsk);
    window.SetHandler([&](UINT message, WPARAM, LPARAM, LRESULT*) {
        if (message == kModalAsk) kvwin::EndModalLoop(window.GetSafeHwnd(), 9);
        return message == kModalAsk;
    });
    EXPECT_EQ(kvwin::RunModalLoop(window.GetSafeHwnd()), 9);
}

TEST(ModalLoop, DestroyingTheWindowEndsItsLoop) {
    RecordingWnd window;
    ASSERT_TRUE(window.CreateMessageWindow(L"Doomed"));
    window.SetHandler([&](UINT message, WPARAM, LPARAM, LRESULT*) {
        if (message == kPing) window.DestroyWindow();
        return message == kPing;
    });
    window.PostMessage(kPing);
    // Nobody calls EndModalLoop here, so there is no value to hand back and the loop reports -1,
    // as it does for a quit.
    EXPECT_EQ(kvwin::RunModalLoop(window.GetSafeHwnd()), -1);
    EXPECT_EQ(window.GetSafeHwnd(), nullptr);
}

TEST(ModalLoop, RunsOnAThreadWithoutWidgets) {
    // A splash-like window on its own thread: modal loop with a timer that ends it.
    std::atomic<int> result{0};
    karvo::WorkerThread thread;
    thread.Start([&] {
        RecordingWnd splash;
        splash.CreateMessageWindow(L"#32770", L"Splash");
        splash.SetHandler([&](UINT message, WPARAM wParam, LPARAM, LRESULT*) {
            // The window, the timer and the loop all belong to the worker; the test's own thread
            // pumps nothing for them.
            if (message == WM_TIMER && wParam == 1) kvwin::EndModalLoop(splash.GetSafeHwnd(), 7);
            return message == WM_TIMER;
        });
        splash.SetTimer(1, 20);
        result = kvwin::RunModalLoop(splash.GetSafeHwnd());
    });
    // Reports a loop that has not ended within 5 seconds as a failure before Join is reached.
    EXPECT_TRUE(thread.WaitFor(5000));
    thread.Join();
    EXPECT_EQ(result.load(), 7);
}

}  // namespace
