/*
 * Hands small pictures to a LayeredFrame through Present and checks what TakeNewest or
 * PaintNewestFrame gives back, pixel by pixel. Present applies the colour key or the alpha blend
 * to the chosen part of the source and may run on a different thread from the taker. TakeNewest
 * returns null until a frame has been presented, then the newest one, and the same one again while
 * nothing newer has come. A refused Present leaves the earlier frame in place.
 */
#include "kvgdi/layered_frame.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "support/pixels.h"

using namespace kvgdi;
using kvgdi::test::Stored;

namespace {

// The eight values are written row by row, already premultiplied. They mix opaque, translucent and
// empty pixels, with the key colour magenta once in each row.
QImage Source() {
    QImage image(4, 2, QImage::Format_ARGB32_Premultiplied);
    const QRgb pixels[] = {0xFFFF0000, 0x80800000, 0x00000000, 0xFFFF00FF, 0xFF00FF00, 0x40404040, 0xFFFF00FF, 0xFF0000FF};
    for (int i = 0; i < 8; ++i) image.setPixel(i % 4, i / 4, pixels[i]);
    return image;
}

std::vector<std::uint32_t> Row(const QImage& image, int y) {
    std::vector<std::uint32_t> row;
    for (int x = 0; x < image.width(); ++x) row.push_back(Stored(image, x, y));
    return row;
}

}  // namespace

TEST(LayeredFrame, PresentsThePartWithItsAlphaKeyAndConstantAlpha) {
    struct Case { const char* name; DWORD flags; BLENDFUNCTION blend; std::vector<std::uint32_t> row0, row1; };
    // A constant alpha of 128 scales all four channels: 0xFF becomes 0x80, 0x80 becomes 0x40 and
    // 0x40 becomes 0x20. Without per-pixel alpha the channels are kept and alpha is forced to
    // 0xFF, so an empty pixel turns opaque black. The colour key case does the same, despite its
    // AC_SRC_ALPHA, and empties the magenta pixels.
    const Case cases[] = {
        {"per-pixel alpha", ULW_ALPHA, {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA},
         {0xFFFF0000, 0x80800000, 0x00000000, 0xFFFF00FF}, {0xFF00FF00, 0x40404040, 0xFFFF00FF, 0xFF0000FF}},
        {"half constant alpha", ULW_ALPHA, {AC_SRC_OVER, 0, 128, AC_SRC_ALPHA},
         {0x80800000, 0x40400000, 0x00000000, 0x80800080}, {0x80008000, 0x20202020, 0x80800080, 0x80000080}},
        {"no per-pixel alpha", ULW_ALPHA, {AC_SRC_OVER, 0, 255, 0},
         {0xFFFF0000, 0xFF800000, 0xFF000000, 0xFFFF00FF}, {0xFF00FF00, 0xFF404040, 0xFFFF00FF, 0xFF0000FF}},
        {"colour key", ULW_COLORKEY, {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA},
         {0xFFFF0000, 0xFF800000, 0xFF000000, 0x00000000}, {0xFF00FF00, 0xFF404040, 0x00000000, 0xFF0000FF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayeredFrame frame;
        // The magenta key is passed in every case, but it takes effect only under ULW_COLORKEY;
        // the other rows keep their magenta.
        ASSERT_TRUE(frame.Present(Source(), QPoint(0, 0), QSize(4, 2), LayeredBlend::From(c.flags, RGB(255, 0, 255), &c.blend)));
        const QImage* shown = frame.TakeNewest();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(Row(*shown, 0), c.row0);
        EXPECT_EQ(Row(*shown, 1), c.row1);
    }
}

TEST(LayeredFrame, APartOutsideTheSourceIsRefusedAndLeavesTheFrame) {
    LayeredFrame frame;
    EXPECT_EQ(frame.TakeNewest(), nullptr);
    const LayeredBlend blend;
    // Starts at column 1 and is 3 wide, so it ends exactly at the source's right edge and is
    // accepted. From column 2 the same width would reach 5 of 4.
    ASSERT_TRUE(frame.Present(Source(), QPoint(1, 1), QSize(3, 1), blend));
    EXPECT_FALSE(frame.Present(Source(), QPoint(2, 0), QSize(3, 1), blend));
    EXPECT_FALSE(frame.Present(Source(), QPoint(0, 0), QSize(0, 2), blend));
    EXPECT_FALSE(frame.Present(QImage(), QPoint(0, 0), QSize(1, 1), blend));
    const QImage* shown = frame.TakeNewest();
    ASSERT_NE(shown, nullptr);
    // Columns 1 to 3 of the source's second row: the three refused calls changed nothing.
    EXPECT_EQ(Row(*shown, 0), (std::vector<std::uint32_t>{0x40404040, 0xFFFF00FF, 0xFF0000FF}));
    EXPECT_EQ(frame.TakeNewest(), shown);   // nothing new: the same frame stays
}

// A drawing thread presents far faster than the window paints: the window is told once per
// batch, always shows the newest frame, and the two buffers are reused.
TEST(LayeredFrame, FramesFromADrawingThreadCoalesceToTheNewest) {
    LayeredFrame frame;
    std::atomic<int> notices{0};
    frame.SetNewFrameNotice([&] { notices.fetch_add(1); });
    constexpr int kFrames = 400;
    std::atomic<bool> done{false};
    std::thread drawer([&] {
        QImage picture(64, 48, QImage::Format_ARGB32_Premultiplied);
        for (int i = 0; i < kFrames; ++i) {
            // The frame number is stored in the colour, low byte in red and the rest in green:
            // frame 399 is red 143 and green 1, since 143 + 256 = 399.
            picture.fill(qRgba(i % 256, i / 256, 0, 255));
            frame.Present(picture, QPoint(0, 0), picture.size(), LayeredBlend());
        }
        done = true;
    });
    int takes = 0;
    std::set<const uchar*> buffers;
    int lastSeen = -1;
    // The second condition forces at least one take even when the drawer finishes before this loop
    // first runs.
    while (!done.load() || takes == 0) {
        if (const QImage* shown = frame.TakeNewest()) {
            ++takes;
            // constBits gives the buffer's address without detaching the image; a detached copy
            // would have a new address and spoil the count.
            buffers.insert(shown->constBits());
            const QRgb pixel = shown->pixel(10, 10);
            const int index = qRed(pixel) + 256 * qGreen(pixel);
            // Equal numbers are allowed because a take without a newer frame returns the same one
            // again.
            EXPECT_GE(index, lastSeen);   // frames never go back in time
            lastSeen = index;
        }
        std::this_thread::yield();
    }
    drawer.join();
    const QImage* last = frame.TakeNewest();
    ASSERT_NE(last, nullptr);
    const QRgb pixel = last->pixel(63, 47);
    EXPECT_EQ(qRed(pixel) + 256 * qGreen(pixel), kFrames - 1);
    // A new notice waits for the earlier frame to be taken, so notices can exceed the counted
    // takes by one at most, the batch picked up after the join.
    EXPECT_LE(notices.load(), takes + 1);
    EXPECT_LE(buffers.size(), 3u);   // the two buffers, plus one if a present met a shared one
}

TEST(LayeredFrame, PaintingReplacesThePixelsAndClearsWhatNoFrameCovers) {
    LayeredFrame frame;
    QImage window(6, 3, QImage::Format_ARGB32_Premultiplied);
    window.fill(0xFF00FF00);
    {
        // The block ends the painter before the window's pixels are read.
        QPainter painter(&window);
        PaintNewestFrame(painter, frame, window.size());   // no frame yet
    }
    EXPECT_EQ(Row(window, 0), std::vector<std::uint32_t>(6, 0));
    frame.Present(Source(), QPoint(0, 0), QSize(4, 2), LayeredBlend());
    window.fill(0xFF00FF00);
    {
        QPainter painter(&window);
        PaintNewestFrame(painter, frame, window.size());
    }
    // The translucent 0x40404040 stands as it is, where blending would have mixed in the green
    // below. The frame is 4 x 2 in a 6 x 3 window, so the last two columns and the last row are
    // emptied.
    EXPECT_EQ(Row(window, 1), (std::vector<std::uint32_t>{0xFF00FF00, 0x40404040, 0xFFFF00FF, 0xFF0000FF, 0, 0}));
    EXPECT_EQ(Row(window, 2), std::vector<std::uint32_t>(6, 0));
}

TEST(LayeredFrame, KeyingOutAColourClearsOnlyThatColour) {
    QImage image = Source();
    KeyOutColor(image, RGB(255, 0, 255));
    // The translucent pixels keep their alpha here, whereas presenting with ULW_COLORKEY makes the
    // unkeyed pixels opaque.
    EXPECT_EQ(Row(image, 0), (std::vector<std::uint32_t>{0xFFFF0000, 0x80800000, 0x00000000, 0x00000000}));
    EXPECT_EQ(Row(image, 1), (std::vector<std::uint32_t>{0xFF00FF00, 0x40404040, 0x00000000, 0xFF0000FF}));
}
