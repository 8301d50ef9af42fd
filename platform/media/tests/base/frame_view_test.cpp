/*
 * Pins down how picture rows, counted from the top, map to memory rows, which a bottom-up frame
 * stores in reverse. The tests address the same pixels through Row, through MirrorY and through a
 * QImage over the frame's memory, and the results must agree. Blending and the checksum are then
 * checked on top of that mapping, including clipping and row padding.
 */
#include "karvo/media/frame_view.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <vector>

using karvo::media::FrameView;
using karvo::media::MakeRgbVideoType;
using karvo::media::RgbLayoutOf;

namespace {

// A frame followed by 16 guard bytes of 0xAB. The view is told only imageSize, so a write past the
// picture changes a guard byte instead of going unnoticed.
struct Frame {
    Frame(int width, int height, int bitCount = 24, bool bottomUp = true)
        : layout(*RgbLayoutOf(MakeRgbVideoType(width, height, bitCount, 500000, bottomUp))),
          bytes(layout.imageSize + 16, 0xAB),
          view(*FrameView::Of(bytes.data(), layout.imageSize, layout)) {}
    karvo::media::RgbLayout layout;
    std::vector<uint8_t> bytes;
    FrameView view;
    const uint8_t* MemoryPixel(int x, int memoryRow) const {
        return bytes.data() + static_cast<size_t>(memoryRow) * layout.stride + static_cast<size_t>(x) * layout.bytesPerPixel;
    }
};

}  // namespace

TEST(FrameView, PictureRowsOfABottomUpFrameStartAtTheLastMemoryRow) {
    Frame frame(854, 6);
    // 854 pixels of 3 bytes are 2562, rounded up to a multiple of 4 as 2564. The sixth memory row,
    // at 5 * 2564, holds the top of the picture.
    EXPECT_EQ(frame.view.Row(0), frame.bytes.data() + 5 * 2564);
    EXPECT_EQ(frame.view.Row(5), frame.bytes.data());
    Frame topDown(854, 6, 24, false);
    EXPECT_EQ(topDown.view.Row(0), topDown.bytes.data());
    // A buffer one byte short of the image is refused, and so is a negative stride: Qt
    // would quietly replace it and read past the buffer.
    EXPECT_FALSE(FrameView::Of(frame.bytes.data(), frame.layout.imageSize - 1, frame.layout));
    karvo::media::RgbLayout negative = frame.layout;
    negative.stride = -negative.stride;
    EXPECT_FALSE(FrameView::Of(frame.bytes.data(), frame.layout.imageSize, negative));
}

TEST(FrameView, MirrorYMapsEveryRectangleBetweenPictureAndMemory) {
    Frame frame(640, 480);
    struct Case {
        QRect picture;
        QRect memory;
    };
    const Case cases[] = {
        {QRect(0, 0, 640, 480), QRect(0, 0, 640, 480)},
        {QRect(0, 0, 640, 1), QRect(0, 479, 640, 1)},
        {QRect(10, 380, 620, 50), QRect(10, 50, 620, 50)},
        {QRect(0, 430, 640, 50), QRect(0, 0, 640, 50)},
        {QRect(200, 120, 240, 240), QRect(200, 120, 240, 240)},   // centred: its own mirror
    };
    for (const Case& c : cases) {
        // The mirrored top is height - y - rectangle height: for y 380 and height 50 it is 480 -
        // 380 - 50 = 50. Applying it twice gives the start back, hence the check in both
        // directions.
        EXPECT_EQ(frame.view.MirrorY(c.picture), c.memory) << c.picture.y();
        EXPECT_EQ(frame.view.MirrorY(c.memory), c.picture);
    }
    // A top-down frame already has its rows in picture order, so the rectangle comes back
    // unchanged.
    Frame topDown(640, 480, 24, false);
    EXPECT_EQ(topDown.view.MirrorY(QRect(0, 0, 640, 1)), QRect(0, 0, 640, 1));
}

TEST(FrameView, MemoryImageIsTheFrameItselfWithAPositiveStride) {
    for (int bitCount : {24, 32}) {
        Frame frame(854, 4, bitCount);
        QImage image = frame.view.MemoryImage();
        EXPECT_EQ(image.bytesPerLine(), frame.layout.stride);
        EXPECT_EQ(image.constBits(), frame.bytes.data());   // no copy
        EXPECT_EQ(image.format(), bitCount == 24 ? QImage::Format_BGR888 : QImage::Format_RGB32);
    }
}

TEST(FrameView, PaintingThroughMirrorYLandsOnExactlyTheRowsOfThePicture) {
    // The way the slide transitions draw: a picture rectangle, mirrored, painted into the
    // memory image, with no flipping transform.
    Frame frame(640, 480);
    std::fill(frame.bytes.begin(), frame.bytes.end(), 0);
    QImage image = frame.view.MemoryImage();
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter painter(&image);
        painter.fillRect(frame.view.MirrorY(QRect(0, 0, 55, 480 / 8)), QColor(255, 0, 0));
    }
    // The band is 480 / 8 = 60 rows high and 55 pixels wide, so rows 0 and 59 and column 54 are
    // its last positions inside, while row 60 and column 55 lie just outside.
    for (int pictureY : {0, 59}) {
        const uint8_t* pixel = frame.view.Row(pictureY) + 54 * 3;
        EXPECT_EQ(pixel[2], 255) << pictureY;   // red, in B, G, R order
        EXPECT_EQ(pixel[0], 0) << pictureY;
        EXPECT_EQ(frame.view.Row(pictureY)[55 * 3 + 2], 0) << "column 55 stays";
    }
    EXPECT_EQ(frame.view.Row(60)[2], 0) << "the row below the band stays";
}

TEST(BlendPremultiplied, DrawsTheImageUprightAndBlendsByItsAlpha) {
    Frame frame(64, 32);
    // A uniform background of 100 makes each expected blend a single sum. Going through Row leaves
    // the padding and the guard bytes untouched.
    for (int y = 0; y < 32; ++y) std::fill_n(frame.view.Row(y), 64 * 3, 100);
    QImage source(4, 2, QImage::Format_ARGB32_Premultiplied);
    source.fill(Qt::transparent);
    source.setPixel(0, 0, qRgba(200, 0, 0, 255));   // top-left: opaque red
    source.setPixel(1, 1, qRgba(0, 64, 0, 128));    // half-transparent, premultiplied green
    // Source pixel (x, y) lands at (10 + x, 3 + y), so the opaque red is read at (10, 3) and the
    // green at (11, 4).
    karvo::media::BlendPremultiplied(frame.view, QPoint(10, 3), source, source.rect());

    const uint8_t* topLeft = frame.view.Row(3) + 10 * 3;
    EXPECT_EQ(topLeft[0], 0);
    EXPECT_EQ(topLeft[2], 200);
    const uint8_t* half = frame.view.Row(4) + 11 * 3;
    EXPECT_EQ(half[1], 64 + 50);   // 64 + 100 * (255 - 128) / 255, rounded
    // The source has no blue here, so only the background's share is left: 100 * 127 / 255 = 49.8,
    // rounded to 50.
    EXPECT_EQ(half[0], 50);
    EXPECT_EQ(frame.view.Row(3)[11 * 3], 100) << "transparent pixels leave the frame alone";

    // Clipped at every edge, never past the buffer (the guard bytes stay).
    karvo::media::BlendPremultiplied(frame.view, QPoint(-1, -1), source, source.rect());
    // Only the source's top row fits, on the last picture row, so its red pixel lands at (62, 31).
    karvo::media::BlendPremultiplied(frame.view, QPoint(62, 31), source, source.rect());
    EXPECT_EQ(frame.view.Row(0)[0], 50);   // source pixel (1, 1) at (0, 0)
    EXPECT_EQ(frame.view.Row(31)[62 * 3 + 2], 200);
    // The first guard byte follows the last memory row, which in this bottom-up frame is the top
    // of the picture.
    EXPECT_EQ(frame.bytes[frame.layout.imageSize], 0xAB);
}

TEST(FrameChecksum, CoversThePictureButNotTheRowPadding) {
    Frame a(854, 3);
    Frame b(854, 3);
    for (int y = 0; y < 3; ++y) {
        std::fill_n(a.view.Row(y), 854 * 3, static_cast<uint8_t>(y));
        std::fill_n(b.view.Row(y), 854 * 3, static_cast<uint8_t>(y));
    }
    // Pixels fill bytes 0 to 2561 of the 2564-byte row, so 2562 is the first of two padding bytes.
    b.view.Row(1)[2562] = 0x55;   // padding of a row
    EXPECT_EQ(karvo::media::FrameChecksum(a.view), karvo::media::FrameChecksum(b.view));
    b.view.Row(2)[0] = 9;
    EXPECT_NE(karvo::media::FrameChecksum(a.view), karvo::media::FrameChecksum(b.view));
}
