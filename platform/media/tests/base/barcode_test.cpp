/*
 * Checks that a barcode survives drawing and reading at both pixel sizes, and that a flipped or
 * blank picture yields no index instead of a wrong one.
 */
#include "karvo/media/testing/barcode.h"

#include <gtest/gtest.h>

#include <vector>

using karvo::media::FrameView;

namespace {
// A frame with its own memory. The view points into bytes, so bytes must be declared before it and
// must not be resized, and a copied Buffer would still view the original's memory.
struct Buffer {
    Buffer(int width, int height, int bitCount, bool bottomUp = true)
        : layout(*karvo::media::RgbLayoutOf(karvo::media::MakeRgbVideoType(width, height, bitCount, 1, bottomUp))),
          bytes(layout.imageSize),
          view(*FrameView::Of(bytes.data(), bytes.size(), layout)) {}
    karvo::media::RgbLayout layout;
    std::vector<uint8_t> bytes;
    FrameView view;
};
}  // namespace

TEST(Barcode, ReadsBackWhatWasDrawnAndNothingFromAFlippedFrame) {
    for (int bitCount : {24, 32}) {
        // 0x8001 sets only the outermost bits, which shows up a reader that loses either end.
        for (int index : {0, 1, 75, 0x8001, 65535}) {
            Buffer frame(640, 480, bitCount);
            karvo::media::testing::DrawBarcode(frame.view, index);
            EXPECT_EQ(karvo::media::testing::ReadBarcode(frame.view), index) << bitCount;
            // The same bytes read as top-down rows are the picture upside down.
            Buffer flipped(640, 480, bitCount, false);
            std::copy(frame.bytes.begin(), frame.bytes.end(), flipped.bytes.begin());
            EXPECT_FALSE(karvo::media::testing::ReadBarcode(flipped.view)) << index;
        }
    }
    Buffer grey(320, 240, 24);
    std::fill(grey.bytes.begin(), grey.bytes.end(), 128);
    EXPECT_FALSE(karvo::media::testing::ReadBarcode(grey.view));
}
