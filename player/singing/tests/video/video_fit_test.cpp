// Where the video goes in its host, by fit mode.
#include <gtest/gtest.h>

#include "singing/video_fit.h"

namespace {

// FitVideoRect has no window to ask here, so each case hands it plain rectangles and sizes and
// checks all four edges of the result.
TEST(FitVideoRect, PlacesTheVideoByFitMode) {
    struct Case {
        const char* name;
        RECT client;
        SIZE video;
        int mode;
        RECT expected;
    };
    // Mode 4 keeps the video's shape: 1280 x 720 in 640 x 480 becomes 360 high, which leaves 60
    // above and below. 640 x 480 in a host 400 high becomes 533 wide, and the odd 467 left over
    // puts the left edge at 234.
    const Case cases[] = {
        {"wide video, narrower host", {0, 0, 640, 480}, {1280, 720}, 4, {0, 60, 640, 420}},
        {"4:3 video, wide host", {0, 0, 1000, 400}, {640, 480}, 4, {234, 0, 767, 400}},
        {"4:3 video, square host", {0, 0, 400, 400}, {640, 480}, 4, {0, 50, 400, 350}},
        {"a host not at the origin", {100, 20, 740, 500}, {1280, 720}, 4, {100, 80, 740, 440}},
        {"fill", {0, 0, 1000, 400}, {640, 480}, 3, {0, 0, 1000, 400}},
        {"another mode", {0, 0, 1000, 400}, {640, 480}, 2, {0, 0, 0, 0}},
        {"no video size yet", {0, 0, 640, 480}, {0, 0}, 4, {0, 0, 0, 0}},
        {"a video of no height", {0, 0, 640, 480}, {640, 0}, 4, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RECT placed = FitVideoRect(c.client, c.video, c.mode);
        EXPECT_EQ(placed.left, c.expected.left);
        EXPECT_EQ(placed.top, c.expected.top);
        EXPECT_EQ(placed.right, c.expected.right);
        EXPECT_EQ(placed.bottom, c.expected.bottom);
    }
}

}  // namespace
