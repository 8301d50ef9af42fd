/*
 * Reads pixels back for test assertions and turns mismatches into readable messages. The exact
 * checks compare the raw 32-bit word through Stored, while the tolerant ones use QImage::pixel and
 * compare red, green and blue without alpha. The counting functions cut their area to the image
 * first; Stored and AreaIs use coordinates as given, so those must lie inside the image.
 */
#include "support/pixels.h"

#include <cstdio>
#include <cstdlib>

namespace kvgdi::test {

// Going through the scan line respects the row stride. The index counts 32-bit words, so the image
// must have a 32-bit format.
std::uint32_t Stored(const QImage& image, int x, int y) {
    return reinterpret_cast<const std::uint32_t*>(image.constScanLine(y))[x];
}

QRect InkBounds(const QImage& image, std::uint32_t background) {
    // Starts empty, and uniting an empty rectangle with a pixel gives that pixel. Pixels (2, 3)
    // and (7, 7) then give a rectangle at (2, 3) of 6 x 5.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (Stored(image, x, y) != background) bounds = bounds.united(QRect(x, y, 1, 1));
    return bounds;
}

int InkCount(const QImage& image, const QRect& area, std::uint32_t background) {
    int count = 0;
    const QRect inside = area.intersected(image.rect());
    // QRect's bottom and right are the last pixels inside, hence the inclusive loops; an empty
    // intersection has bottom above top and counts 0.
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) count += Stored(image, x, y) != background ? 1 : 0;
    return count;
}

::testing::AssertionResult AreaIs(const QImage& image, const QRect& area, std::uint32_t stored) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (Stored(image, x, y) != stored)
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << Hex(Stored(image, x, y))
                                                     << ", not " << Hex(stored);
    return ::testing::AssertionSuccess();
}

namespace {

bool Close(QRgb seen, QRgb expected, int tolerance) {
    return std::abs(qRed(seen) - qRed(expected)) <= tolerance && std::abs(qGreen(seen) - qGreen(expected)) <= tolerance &&
           std::abs(qBlue(seen) - qBlue(expected)) <= tolerance;
}

}  // namespace

::testing::AssertionResult ColorNear(const QImage& image, QPoint at, QRgb expected, int tolerance) {
    const QRgb seen = image.pixel(at);
    if (Close(seen, expected, tolerance)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at (" << at.x() << ", " << at.y() << ") the screen shows " << qRed(seen)
                                         << "," << qGreen(seen) << "," << qBlue(seen);
}

int CountNear(const QImage& image, const QRect& area, QRgb color, int tolerance) {
    int count = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) count += Close(image.pixel(x, y), color, tolerance) ? 1 : 0;
    return count;
}

std::string Hex(std::uint32_t value) {
    // Two characters of prefix, eight digits and the terminator need 11 bytes.
    char text[12];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

}  // namespace kvgdi::test
