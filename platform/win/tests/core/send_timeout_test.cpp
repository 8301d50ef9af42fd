// SendMessageTimeout within the process: the answer when it comes in time, a give-up
// that leaves the late answer harmless, and nothing for a window that is gone.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "kvwin/queue.h"
#include "kvwin/window_api.h"
#include "support/kvwin_test_support.h"

namespace {

using Clock = std::chrono::steady_clock;
using kvwin::test::WindowThread;

constexpr UINT kQuick = WM_USER + 20;
constexpr UINT kSlow = WM_USER + 21;

TEST(SendMessageTimeout, GivesUpInTimeAndTheLateAnswerHarmsNothing) {
    std::atomic<int> slowHandled{0};
    WindowThread other([&](UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
        if (message == kSlow) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            ++slowHandled;
        }
        *result = static_cast<LRESULT>(wParam) + 1;
        return message == kQuick || message == kSlow;
    });
    DWORD_PTR result = 0;
    EXPECT_NE(::SendMessageTimeout(other.Window(), kQuick, 41, 0, SMTO_NORMAL, 2000, &result), 0);
    EXPECT_EQ(result, 42u);

    result = 7;
    const auto start = Clock::now();
    EXPECT_EQ(::SendMessageTimeout(other.Window(), kSlow, 1, 0, SMTO_ABORTIFHUNG, 50, &result), 0);
    const auto waited = Clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(50));
    EXPECT_LT(waited, std::chrono::milliseconds(1000));   // well before the handler ends
    EXPECT_EQ(result, 7u);
    // The window still handles it; a later send finds the thread well.
    EXPECT_NE(::SendMessageTimeout(other.Window(), kQuick, 1, 0, SMTO_NORMAL, 5000, &result), 0);
    EXPECT_EQ(slowHandled.load(), 1);
    EXPECT_EQ(result, 2u);

    const HWND gone = other.Window();
    other.Stop();
    EXPECT_EQ(::SendMessageTimeout(gone, kQuick, 1, 0, SMTO_NORMAL, 1000, &result), 0);
}

TEST(SendMessageTimeout, AProgramWithASendItGaveUpOnStillEnds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // An exit that waits for the hung thread is ended by the alarm instead.
            ::alarm(10);
            // Reachable from here to the end: the thread never ends, and its object stays.
            static WindowThread* hung = new WindowThread([](UINT message, WPARAM, LPARAM, LRESULT*) {
                if (message == kSlow) std::this_thread::sleep_for(std::chrono::hours(1));
                return false;
            });
            DWORD_PTR result = 0;
            ::SendMessageTimeout(hung->Window(), kSlow, 0, 0, SMTO_NORMAL, 20, &result);
            ::SendMessageTimeout(hung->Window(), kQuick, 0, 0, SMTO_NORMAL, 20, &result);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
