// Window timers: WM_TIMER carries the id, the same id restarts, KillTimer and the
// window's end stop them, and only the window's own thread may set them.
#include <gtest/gtest.h>

#include <chrono>

#include "kvwin/queue.h"
#include "kvwin/window_api.h"
#include "support/kvwin_test_support.h"

namespace {

using Clock = std::chrono::steady_clock;
using kvwin::test::PumpFor;
using kvwin::test::PumpUntil;
using kvwin::test::RecordingWnd;
using kvwin::test::WindowThread;

TEST(WindowTimer, CarriesItsIdAndTheSameIdRestartsIt) {
    RecordingWnd window;
    ASSERT_TRUE(window.CreateMessageWindow(L"Timed"));
    window.LogOnly({WM_TIMER});
    window.Log().clear();
    const auto start = Clock::now();
    Clock::time_point firstTick{};
    window.SetHandler([&](UINT message, WPARAM, LPARAM, LRESULT*) {
        if (message == WM_TIMER && firstTick == Clock::time_point{}) firstTick = Clock::now();
        return false;
    });
    EXPECT_EQ(window.SetTimer(65566, 100), 65566u);
    PumpFor(60);
    // Restarting at 60 ms pushes the first tick to about 160 ms.
    EXPECT_EQ(window.SetTimer(65566, 100), 65566u);
    ASSERT_TRUE(PumpUntil([&] { return !window.Log().empty(); }));
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(firstTick - start).count(), 150);
    EXPECT_EQ(window.Log().front().wParam, 65566u);
    EXPECT_EQ(window.Log().front().lParam, 0);
    EXPECT_TRUE(window.KillTimer(65566));
    EXPECT_FALSE(window.KillTimer(65566));
    window.Log().clear();
    PumpFor(150);
    EXPECT_TRUE(window.Log().empty());
}

TEST(WindowTimer, StopsWithItsWindowAndCannotBeSetFromAnotherThread) {
    RecordingWnd window;
    ASSERT_TRUE(window.CreateMessageWindow(L"Timed"));
    const HWND hwnd = window.GetSafeHwnd();
    EXPECT_EQ(::SetTimer(hwnd, 1, 10), 1u);
    window.DestroyWindow();
    EXPECT_EQ(::SetTimer(hwnd, 1, 10), 0u);
    // No tick reaches the (recreated) object for the old window.
    ASSERT_TRUE(window.CreateMessageWindow(L"Timed"));
    window.LogOnly({WM_TIMER});
    window.Log().clear();
    PumpFor(60);
    EXPECT_TRUE(window.Log().empty());

    WindowThread other;
    EXPECT_EQ(::SetTimer(other.Window(), 1, 10), 0u);
}

}  // namespace
