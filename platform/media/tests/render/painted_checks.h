// Checks on what the video renderer painted: black bars, and the barcode of the picture
// read upright from a part of the painted image.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <optional>

#include "karvo/media/frame_view.h"
#include "karvo/media/testing/barcode.h"

namespace media_test {

inline bool IsBlack(QRgb pixel) { return qRed(pixel) < 8 && qGreen(pixel) < 8 && qBlue(pixel) < 8; }

inline std::optional<int> BarcodeIn(const QImage& painted, const QRect& part) {
    QImage copy = painted.copy(part).convertToFormat(QImage::Format_RGB32);
    karvo::media::RgbLayout layout{copy.width(), copy.height(), 4, static_cast<int>(copy.bytesPerLine()), false,
                                   static_cast<size_t>(copy.sizeInBytes())};
    auto view = karvo::media::FrameView::Of(copy.bits(), static_cast<size_t>(copy.sizeInBytes()), layout);
    return view ? karvo::media::testing::ReadBarcode(*view) : std::nullopt;
}

// The four letterbox bars of a 640 x 480 window holding a picture at rows 60 to 419,
// each looked at 2 px away from the picture's edges and the window's.
inline void ExpectBarsAboveAndBelow(const QImage& painted) {
    for (int x : {2, 320, 637}) {
        for (int y : {2, 57, 422, 477}) EXPECT_TRUE(IsBlack(painted.pixel(x, y))) << x << "," << y;
    }
}

}  // namespace media_test
