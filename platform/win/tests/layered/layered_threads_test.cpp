// Presents from a drawing thread, as the lyric window's: the window shows the newest frame
// and is told once per batch, moves where the thread asks, and the thread never waits for
// the window's thread, not even for a window that is going away.
#include <gtest/gtest.h>

#include <QColor>
#include <QWidget>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <thread>

#include "kvwin/layered.h"
#include "kvwin/qt_access.h"
#include "kvwin/styles.h"
#include "kvwin/window_api.h"
#include "layered/layered_support.h"
#include "support/kvwin_test_support.h"
#include "support/pixels.h"

namespace {

using kvgdi::test::AreaIs;
using kvgdi::test::Stored;
using kvwin::test::PaintCounter;
using kvwin::test::PerPixelAlpha;
using kvwin::test::PumpFor;
using kvwin::test::PumpUntil;
using kvwin::test::RecordingWnd;
using kvwin::test::Shown;

constexpr int kFrameCount = 200;
constexpr QSize kLyricSize(64, 48);

// Frame n is opaque, its number in the red channel.
uint32_t NumberedFrame(int n) { return 0xFF000000u | (uint32_t(n) << 16) | (uint32_t(255 - n) << 8); }
int FrameNumberOf(uint32_t stored) { return qAlpha(stored) == 255 ? qRed(stored) : -1; }

// A layered window shown and painted once, so later paints are the frames' own.
void ShowLyricWindow(RecordingWnd& window) {
    ASSERT_TRUE(window.CreateEx(WS_EX_LAYERED | WS_EX_TRANSPARENT, L"TestLyrics", L"", WS_POPUP | WS_DISABLED, 0, 0,
                                kLyricSize.width(), kLyricSize.height(), nullptr));
    window.ShowWindow(SW_SHOWNA);
    QWidget* widget = kvwin::WidgetOf(window);
    ASSERT_TRUE(PumpUntil([&] { return widget->windowHandle() && widget->windowHandle()->isExposed(); }));
    PumpFor(20);
}

// Waits for the thread's flag without running this thread's loop, then lets the loop
// run if it must (a present that waited for this thread would otherwise hang the test).
bool FinishedWithoutTheWindowThread(const std::atomic<bool>& done) {
    for (int waitedMs = 0; !done.load() && waitedMs < 10000; ++waitedMs) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (done.load()) return true;
    PumpUntil([&] { return done.load(); }, 10000);
    return false;
}

TEST(LayeredWindowFromADrawingThread, TwoHundredFramesComeToOnePaintOfTheNewest) {
    RecordingWnd window;
    ShowLyricWindow(window);
    PaintCounter paints(kvwin::WidgetOf(window));
    const HWND hwnd = window;
    std::atomic<bool> done{false};
    std::atomic<int> accepted{0};
    std::thread drawer([&] {
        kvgdi::MemoryDc dc;
        dc.Create(nullptr, kLyricSize.width(), kLyricSize.height());
        const BLENDFUNCTION blend = PerPixelAlpha();
        const POINT place{200, 150};
        for (int n = 0; n < kFrameCount; ++n) {
            dc.GetImage()->fill(NumberedFrame(n));
            if (UpdateLayeredWindow(hwnd, nullptr, &place, nullptr, dc.GetDC(), nullptr, 0, &blend, ULW_ALPHA)) ++accepted;
        }
        done = true;
    });
    EXPECT_TRUE(FinishedWithoutTheWindowThread(done)) << "the drawing thread waited for the window's thread";
    drawer.join();
    EXPECT_EQ(accepted.load(), kFrameCount);

    QWidget* widget = kvwin::WidgetOf(window);
    ASSERT_TRUE(PumpUntil([&] { return paints.Count() >= 1 && widget->pos() == QPoint(200, 150); }));
    PumpFor(50);
    EXPECT_EQ(paints.Count(), 1);
    RECT rect{};
    GetWindowRect(window, &rect);
    EXPECT_EQ(rect.left, 200);
    EXPECT_EQ(rect.top, 150);
    EXPECT_TRUE(AreaIs(Shown(window), QRect(QPoint(0, 0), kLyricSize), NumberedFrame(kFrameCount - 1)));
}

TEST(LayeredWindowFromADrawingThread, FramesShowInOrderWhileTheWindowKeepsPainting) {
    RecordingWnd window;
    ShowLyricWindow(window);
    const HWND hwnd = window;
    std::atomic<bool> done{false};
    std::thread drawer([&] {
        kvgdi::MemoryDc dc;
        dc.Create(nullptr, kLyricSize.width(), kLyricSize.height());
        const BLENDFUNCTION blend = PerPixelAlpha();
        for (int n = 0; n < kFrameCount; ++n) {
            dc.GetImage()->fill(NumberedFrame(n));
            UpdateLayeredWindow(hwnd, nullptr, nullptr, nullptr, dc.GetDC(), nullptr, 0, &blend, ULW_ALPHA);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        done = true;
    });
    int newest = -1;
    bool wentBack = false;
    PumpUntil([&] {
        const int shown = FrameNumberOf(Stored(Shown(hwnd), 10, 10));
        wentBack = wentBack || shown < newest;
        newest = std::max(newest, shown);
        return done.load() && shown == kFrameCount - 1;
    }, 20000);
    drawer.join();
    EXPECT_FALSE(wentBack);
    EXPECT_EQ(newest, kFrameCount - 1);
}

TEST(LayeredWindowFromADrawingThread, PresentsFailOnceTheWindowIsDestroyed) {
    auto window = std::make_unique<RecordingWnd>();
    ShowLyricWindow(*window);
    const HWND hwnd = *window;
    std::atomic<int> presented{0};
    std::atomic<bool> done{false};
    std::atomic<bool> giveUp{false};
    std::thread drawer([&] {
        kvgdi::MemoryDc dc;
        dc.Create(nullptr, kLyricSize.width(), kLyricSize.height());
        const BLENDFUNCTION blend = PerPixelAlpha();
        for (int n = 0; !giveUp.load() && UpdateLayeredWindow(hwnd, nullptr, nullptr, nullptr, dc.GetDC(), nullptr, 0, &blend, ULW_ALPHA); ++n) {
            dc.GetImage()->fill(NumberedFrame(n % 256));
            ++presented;
        }
        done = true;
    });
    EXPECT_TRUE(PumpUntil([&] { return presented.load() > 20; }));
    window.reset();
    EXPECT_TRUE(PumpUntil([&] { return done.load(); })) << "presents to a destroyed window kept succeeding";
    giveUp = true;
    drawer.join();
    PumpFor(20);   // the last notes reach a window that is gone
}

}  // namespace
