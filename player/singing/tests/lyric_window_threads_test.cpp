// The owner changes the window's size, rows and font while the drawing thread draws, as
// the main dialog does on every resize: each frame stays whole, an old font stays alive
// while a frame draws with it, and a new size gets a frame even while the song is paused.
#include <gtest/gtest.h>

#include "lyric_window_fixture.h"
#include "support/pixels.h"

namespace {

using kvgdi::test::InkCount;
using namespace singing_test;

int RunningSongTime() {
    ++g_timeAsked;
    return g_songTime.fetch_add(Ms(40));
}

TEST_F(LyricWindowTest, DrawsWholeFramesWhileTheOwnerResizesAndChangesFonts) {
    m_window->GetLyricsData().Parts.push_back(
        PartWithRows(L"Mail", L"我们一起唱", L"Sing along", {{0, 0, 2}, {0, Ms(600000), 0}}));
    m_window->SetTimeSource(&RunningSongTime);
    ASSERT_TRUE(m_window->StartThread());
    for (int change = 0; change < 100; ++change) {
        const int width = 480 + (change % 5) * 40;
        const int height = 150 + (change % 3) * 25;
        const int rowHeight = (height - 60) / 2;
        m_window->MoveWindow(kWindowRect.x(), kWindowRect.y(), width, height, FALSE);
        m_window->SetRowRects(RECT{0, 60, width, 60 + rowHeight}, RECT{0, 60 + rowHeight, width, height});
        // Only the window holds the font from here on.
        m_window->SetLyricFont(std::make_shared<kvgdi::Font>(kLyricFontFamily, 0.75f * static_cast<float>(rowHeight),
                                                             kvgdi::FontStyleRegular, kvgdi::UnitPixel));
        if (change % 10 == 0) kvwin::test::PumpFor(CWndLyrics::kFramePeriodMs);
    }

    // Paused at the last size, then resized: the new size still gets its frame.
    m_window->SetTimeSource(&SongTime);
    ShownAfterFrames(2);
    m_window->MoveWindow(kWindowRect.x(), kWindowRect.y(), 600, 180, FALSE);
    const QImage shown = ShownAfterFrames(3);
    ASSERT_EQ(shown.size(), QSize(600, 180));
    // The frame covers the new size (the last one ended 30 pixels higher), rows included.
    EXPECT_TRUE(kvgdi::test::AreaIs(shown, QRect(0, 150, 600, 30), kOpaqueBlack));
    EXPECT_GT(InkCount(shown, QRect(0, 60, 600, 45), kOpaqueBlack), 0);
    m_window->StopThread();
}

}  // namespace

namespace {

TEST_F(LyricWindowTest, DrawsNothingOnceItsOwnerTookTheWindowDownMidSong) {
    m_window->GetLyricsData().Parts.push_back(PartWithRows(L"Mail", L"Sing", L"Along"));
    m_window->SetTimeSource(&RunningSongTime);
    ASSERT_TRUE(m_window->StartThread());
    ShownAfterFrames(2);
    // The main dialog goes first (its owned windows with it); the object is deleted later.
    m_owner.DestroyWindow();
    EXPECT_FALSE(::IsWindow(Hwnd()));
    kvwin::test::PumpFor(CWndLyrics::kFramePeriodMs);
    const int asked = g_timeAsked.load();
    kvwin::test::PumpFor(4 * CWndLyrics::kFramePeriodMs);
    EXPECT_EQ(g_timeAsked.load(), asked) << "frames for a window that is gone";
    m_window.reset();
}

}  // namespace
