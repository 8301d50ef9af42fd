/*
 * Checks the arithmetic that links a slider's positions to the pixels of its thumb's centre.
 * Channel supplies one fixed layout, so the cases differ in their range and, in one test, in a
 * shortened channel. The centre travels from 11, the start margin of 6 plus half the thumb, to
 * 211, which is 200 pixels of track further on.
 */
#include "uikit/slider_geometry.h"

#include <gtest/gtest.h>

namespace {

SliderGeometry Channel(int minimum, int maximum) {
    SliderGeometry geometry;
    geometry.minimum = minimum;
    geometry.maximum = maximum;
    geometry.clientEnd = 220;
    geometry.marginStart = 6;
    geometry.marginEnd = 4;
    geometry.thumbLength = 10;   // track = 220 - 4 - 6 - 10 = 200
    return geometry;
}

TEST(SliderGeometry, MapsTheRangeLinearlyOntoTheThumbCentresTravel) {
    const SliderGeometry slider = Channel(0, 100);
    EXPECT_EQ(slider.Track(), 200);
    struct Case {
        int position;
        int pixel;
    };
    // 100 steps share 200 pixels, so each position is 2 pixels wide: 50 lies at 11 + 100 = 111.
    const Case cases[] = {{0, 11}, {1, 13}, {50, 111}, {99, 209}, {100, 211}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(slider.PosToPixel(c.position), c.pixel);
        EXPECT_EQ(slider.PixelToPos(c.pixel), c.position);
    }
    const SliderGeometry odd = Channel(-6, 6);   // a key range
    EXPECT_EQ(odd.PosToPixel(0), 111);
    EXPECT_EQ(odd.PixelToPos(112), 0);   // truncated toward zero
    // The cut is made after the minimum is added. Pixel 20 is 9 pixels in, 9 * 12 / 200 = 0.54,
    // and -6 + 0.54 = -5.46 becomes -5; cutting 0.54 first would give -6.
    EXPECT_EQ(odd.PixelToPos(20), -5);
    EXPECT_EQ(odd.PixelToPos(11), -6);
}

TEST(SliderGeometry, HoldsADraggedThumbInsideTheChannelSoTheEndsAreReachedExactly) {
    const SliderGeometry slider = Channel(0, 65535);
    EXPECT_EQ(slider.HoldInChannel(-500), 11);
    EXPECT_EQ(slider.HoldInChannel(5000), 211);
    // One pixel stands for about 328 positions here, so a centre held even one pixel short of an
    // end would miss the end value by hundreds.
    EXPECT_EQ(slider.PixelToPos(slider.HoldInChannel(-500)), 0);
    EXPECT_EQ(slider.PixelToPos(slider.HoldInChannel(5000)), 65535);
    EXPECT_EQ(Channel(0, 100).Clamp(150), 100);
    EXPECT_EQ(Channel(0, 100).Clamp(-5), 0);
}

TEST(SliderGeometry, ARangeWithoutWidthOrAChannelShorterThanTheThumbStaysAtTheStart) {
    SliderGeometry flat = Channel(5, 5);
    EXPECT_EQ(flat.PosToPixel(5), 11);
    EXPECT_EQ(flat.PixelToPos(150), 5);
    SliderGeometry narrow = Channel(0, 100);
    // The track is now 12 - 4 - 6 - 10 = -8. Both mappings must fall back to the start instead of
    // scaling by it, which would turn the direction round.
    narrow.clientEnd = 12;   // track negative
    EXPECT_EQ(narrow.PosToPixel(70), 11);
    EXPECT_EQ(narrow.PixelToPos(40), 0);
    EXPECT_EQ(narrow.HoldInChannel(40), 11);
}

}  // namespace
