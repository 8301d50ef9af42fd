// The host changes everything the overlay offers while frames flow through the real
// module: every change is taken under the receive lock, so frames keep flowing and
// nothing is torn (ThreadSanitizer runs this too).
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <atomic>
#include <thread>

#include "karvo/lyric/lyrics_data.h"
#include "lyric_builders.h"
#include "lyric_graph.h"

namespace {

// One thread keeps calling the overlay's setters while the graph pushes 150 frames through the
// plugin, and the last frame must still arrive with its bytes. This time source steps 40 ms a call
// and starts over after 4000 ms, or 100 calls; its counter is atomic so that it may be called from
// any thread.
int ChangingLyricTime() {
    static std::atomic<int> time{0};
    return time.fetch_add(40 * 1024) % (4000 * 1024);
}

TEST(LyricBlendThreads, SettersWhileFramesFlowKeepEveryFrameComing) {
    karvo::media::testing::SyntheticOptions options;
    options.frameDuration = 400000;
    options.frameCount = 150;
    lyric_graph_test::LyricGraph graph(options);
    ILyricOverlay2* overlay = graph.Overlay();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(graph.Connect());

    std::atomic<bool> done{false};
    std::thread host([&] {
        CLyrics part = lyric_test::MakePart(
            L"Mail", {lyric_test::MakeLine(0, 6000 * 1024, {{0, 3000 * 1024, L"一二三"}, {3000 * 1024, 6000 * 1024, L"四五"}})},
            {lyric_test::MakeLine(0, 6000 * 1024, {{0, 6000 * 1024, L"六七八"}})});
        part.PlayCounts = {CPlayCount(0, 0, 3), CPlayCount(0, 9000 * 1024, 1)};
        QFont small(QStringLiteral("宋体"));
        small.setPixelSize(20);
        QFont large(QStringLiteral("黑体"));
        large.setPixelSize(36);
        QImage beat(60, 30, QImage::Format_ARGB32);
        beat.fill(0xFF00FF00);
        LYRIC_COLOR color;
        // Changes repeat every 2, 3, 4, 5 or 7 rounds, so the rounds meet many different mixtures
        // of fonts, pictures, colours and lyrics.
        for (int round = 0; !done.load(); ++round) {
            overlay->SetTitle(round % 2 ? L"歌名" : L"另一首", L"歌手");
            overlay->SetTitleTime(0, round % 3 ? 100000 : 0);
            overlay->AddLyrics(&part);
            overlay->SetLyricColor(L"Mail", &color);
            overlay->SetFont(round % 2 ? &small : &large);
            overlay->SetBeatImage(round % 4 ? &beat : nullptr);
            if (round % 5 == 0) overlay->SetTimeCallback(&ChangingLyricTime);
            if (round % 7 == 0) overlay->ClearLyricColors();
            if (round % 3 == 0) overlay->ClearLyrics();
            std::this_thread::yield();
        }
    });
    const auto result = graph.Run({149});
    done = true;
    // The thread is joined before the first ASSERT after it starts: a failing ASSERT returns at
    // once, and destroying a std::thread that is still joinable ends the whole program.
    host.join();
    ASSERT_TRUE(result);
    EXPECT_FALSE(graph.Frame(149).bytes.empty());
}

}  // namespace
