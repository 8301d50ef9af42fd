// The song clock between publications: latency, tempo, caps, and never backwards.
#include <gtest/gtest.h>

#include "engine/song_clock.h"

namespace karvona {
namespace {

constexpr int64_t kMs = 1000000;   // nanoseconds
constexpr int32_t Lyric(int64_t ms) { return static_cast<int32_t>(ms * 1024); }

TEST(SongClock, ReadsTheAudibleTimeBetweenBlocks) {
    SongClock clock;
    const int64_t published = 5000 * kMs;
    clock.Publish({1, 1, Lyric(1000), published, 40, 100});
    struct Case {
        int64_t nowMs;   // after the publication
        int32_t expected;
    };
    // 1 s rendered, 40 ms of it still in the device: 960 ms heard, growing with wall time
    // until it meets the rendered time.
    const Case cases[] = {{0, Lyric(960)}, {20, Lyric(980)}, {40, Lyric(1000)}, {100, Lyric(1000)}};
    for (const Case& c : cases) EXPECT_EQ(clock.Read(published + c.nowMs * kMs, false), c.expected) << c.nowMs;

    // Paused: still, and not below what was read before.
    clock.Publish({1, 2, Lyric(1000), published + 100 * kMs, 40, 100});
    EXPECT_EQ(clock.Read(published + 300 * kMs, false), Lyric(1000));

    // At double tempo the song runs twice as fast as the wall clock.
    clock.Publish({1, 1, Lyric(2000), published + 400 * kMs, 10, 200});
    EXPECT_EQ(clock.Read(published + 405 * kMs, false), Lyric(2000 - 20 + 10));

    // A new song starts again from its beginning; a stepped engine reads the rendered time.
    clock.Publish({2, 1, Lyric(5), published + 500 * kMs, 40, 100});
    EXPECT_EQ(clock.Read(published + 500 * kMs, false), 0);
    EXPECT_EQ(clock.Read(0, true), Lyric(5));
}

}  // namespace
}  // namespace karvona
