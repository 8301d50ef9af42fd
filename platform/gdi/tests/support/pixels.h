// Reading painted pixels back in tests.
#pragma once

#include <QImage>
#include <QRect>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

namespace kvgdi::test {

// The premultiplied value stored at (x, y) of a 32-bit image.
std::uint32_t Stored(const QImage& image, int x, int y);

// The smallest rectangle holding every pixel that differs from the background value (an
// empty rectangle when there is none).
QRect InkBounds(const QImage& image, std::uint32_t background = 0);

// How many pixels of the area differ from the background value.
int InkCount(const QImage& image, const QRect& area, std::uint32_t background = 0);

// Every pixel of the area holds the value; on failure says where it did not.
::testing::AssertionResult AreaIs(const QImage& image, const QRect& area, std::uint32_t stored);

// The colour at the point is the expected one within the tolerance in each channel (for
// screenshots, which blend and round); on failure says what the screen shows.
::testing::AssertionResult ColorNear(const QImage& image, QPoint at, QRgb expected, int tolerance = 6);

// How many pixels of the area are within the tolerance of the colour in each channel.
int CountNear(const QImage& image, const QRect& area, QRgb color, int tolerance = 48);

std::string Hex(std::uint32_t value);

}  // namespace kvgdi::test
