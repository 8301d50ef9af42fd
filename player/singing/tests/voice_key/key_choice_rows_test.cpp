// The key choice's rows for 0 to 9 member's keys: centred in the area, 5 pixels apart,
// as high as fits up to 54.
#include "singing/dd_choice.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyChoiceRows, FitTheAreaForEveryCountOfMembersKeys) {
    const RECT area{30, 60, 370, 230};   // 170 high
    // The heights are even numbers. With 2 keys, three rows and two gaps leave 160 / 3 = 53 each,
    // so 52 is expected; with 9 keys, 125 / 10 = 12.5 gives 12. Up to 1 key the limit of 54
    // decides.
    const int heights[] = {54, 54, 52, 38, 30, 24, 20, 16, 14, 12};
    for (int keys = 0; keys <= 9; ++keys) {
        SCOPED_TRACE(keys);
        int height = 0;
        const std::vector<RECT> rows = LayOutKeyChoiceRows(area, keys, height);
        ASSERT_EQ(rows.size(), std::size_t(keys + 1));
        EXPECT_EQ(height, heights[keys]);
        EXPECT_LE((keys + 1) * height + 5 * keys, 170);
        const int used = rows.back().bottom - rows.front().top;
        // With 2 keys the rows use 3 * 52 + 2 * 5 = 166 pixels, so the first starts 2 below the
        // area's top.
        EXPECT_EQ(rows.front().top - area.top, (170 - used) / 2) << "centred";
        for (std::size_t k = 0; k < rows.size(); ++k) {
            EXPECT_EQ(rows[k].left, area.left);
            EXPECT_EQ(rows[k].right, area.right);
            EXPECT_EQ(rows[k].bottom - rows[k].top, height);
            if (k > 0) {
                EXPECT_EQ(rows[k].top - rows[k - 1].bottom, 5);
            }
        }
    }
}

// No height fits an area of -50, so the search must end at 2 and still return all ten rows.
TEST(KeyChoiceRows, AnAreaTooSmallForAnyRowStopsShrinking) {
    int height = 0;
    const std::vector<RECT> rows = LayOutKeyChoiceRows(RECT{0, 0, 100, -50}, 9, height);
    EXPECT_EQ(rows.size(), 10u);
    EXPECT_EQ(height, 2);
}

}  // namespace
