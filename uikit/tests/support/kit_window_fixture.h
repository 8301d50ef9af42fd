// A fixture for the kit's windows: a UI definition given as text, a picture store of solid
// colours (so pixels say which picture was drawn), the application font, a clean kit host,
// and the message boxes recorded.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <memory>
#include <string>
#include <vector>

#include "kvgdi/image.h"
#include "uikit/ui_definition.h"

namespace uikit::test {

// The solid colours of the fixture's pictures (ARGB).
inline constexpr unsigned kPageColor = 0xFF203040;
inline constexpr unsigned kLogoColor = 0xFF00FF00;
inline constexpr unsigned kNormalColor = 0xFF0000C0;
inline constexpr unsigned kOverColor = 0xFFC00000;
inline constexpr unsigned kDownColor = 0xFFC0C000;
inline constexpr unsigned kDisabledColor = 0xFF606060;
inline constexpr unsigned kEditColor = 0xFF101010;
inline constexpr unsigned kChannelColor = 0xFF404000;
inline constexpr unsigned kThumbColor = 0xFFFF00FF;
inline constexpr unsigned kActiveThumbColor = 0xFF00FFFF;
inline constexpr unsigned kFillColor = 0xFFFF8000;

class KitWindowTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Replaces the definition table with the text's windows.
    void Define(const std::string& windowsXml);
    std::vector<std::wstring>& Messages();

    UIDefinitionTable m_definitions;
};

// A picture of one colour, as the fixture's pictures are.
std::unique_ptr<kvgdi::Bitmap> SolidPicture(int width, int height, unsigned color);

// The stored value of a pixel of the image (premultiplied ARGB).
unsigned PixelAt(const QImage* image, int x, int y);

// Runs the event loop until the page has shown its image with nothing left to do.
void Settle(int ms = 60);

}  // namespace uikit::test
