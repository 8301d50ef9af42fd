/*
 * Draws UIStringDef records into an off-screen bitmap and judges the result by its pixels. Text
 * builds a record, Drawn renders it and returns an image, and InkBounds gives the area that was
 * painted. Positions are compared with a few pixels of tolerance, since glyphs do not fill their
 * cells.
 */
#include <gtest/gtest.h>

#include "kvgdi/graphics.h"
#include "support/pixels.h"
#include "uikit/kit_context.h"
#include "uikit/ui_records.h"

namespace {

using kvgdi::test::InkBounds;

QImage Drawn(const UIStringDef& string, QSize size = {300, 120}) {
    // The inner scope ends the Graphics object before the pixels are read, and copy() gives the
    // returned image its own pixels, as the bitmap ends with this function.
    kvgdi::Bitmap target(size.width(), size.height());
    {
        kvgdi::Graphics graphics(&target);
        string.Draw(&graphics);
    }
    return target.GetQImage().copy();
}

UIStringDef Text(const wchar_t* text, RECT rect, int center = 0) {
    UIStringDef string;
    string.text = text;
    string.rect = rect;
    string.fontSize = 20;
    string.red = 0x2E;
    string.green = 0xC4;
    string.blue = 0xD6;
    string.center = center;
    return string;
}

class StringDraw : public testing::Test {
protected:
    // The font is set for the application, not in the record, so it has to be in place before a
    // test draws.
    void SetUp() override { uikit::SetApplicationFontName(L"微软雅黑"); }
};

TEST_F(StringDraw, DrawsShownTextsOpaqueInTheirColourInsideTheirRectangle) {
    const QImage image = Drawn(Text(L"歌曲 Song", {10, 20, 200, 60}));
    const QRect ink = InkBounds(image);
    ASSERT_FALSE(ink.isEmpty());
    // RECT holds edges but QRect takes a size: 10, 20, 200, 60 becomes 190 wide and 40 high.
    EXPECT_TRUE(QRect(10, 20, 190, 40).contains(ink)) << ink.x() << "," << ink.y();
    bool exact = false;   // a glyph's inside is drawn in the colour, fully opaque
    for (int y = ink.top(); y <= ink.bottom(); ++y) {
        for (int x = ink.left(); x <= ink.right(); ++x) exact = exact || image.pixel(x, y) == 0xFF2EC4D6u;
    }
    EXPECT_TRUE(exact);

    UIStringDef hidden = Text(L"歌曲", {10, 20, 200, 60});
    hidden.shown = 0;
    EXPECT_TRUE(InkBounds(Drawn(hidden)).isEmpty());
}

TEST_F(StringDraw, CentresWholeLinesAndDrawsFromThePointWhenTheRectangleHasNoArea) {
    const QImage centred = Drawn(Text(L"中", {0, 0, 300, 120}, 1));
    const QRect ink = InkBounds(centred);
    EXPECT_NEAR(ink.center().x(), 150, 3);
    EXPECT_NEAR(ink.center().y(), 60, 4);

    // An empty rectangle: drawn at its top left, unclipped, however long the text.
    const QImage atPoint = Drawn(Text(L"一二三四五六七八九十", {40, 50, 40, 50}));
    const QRect point = InkBounds(atPoint);
    // The first glyph may start a few pixels right of the point; the width check below shows that
    // the zero-width rectangle does not clip.
    EXPECT_GE(point.left(), 40);
    EXPECT_LE(point.left(), 44);
    EXPECT_GE(point.top(), 50);
    EXPECT_GT(point.width(), 150);

    // Centred text too long for its one line ends in an ellipsis inside the rectangle.
    const QImage cut = Drawn(Text(L"一行放不下的很长很长很长很长的文字", {20, 10, 180, 40}, 1));
    EXPECT_TRUE(QRect(20, 10, 160, 30).contains(InkBounds(cut)));
}

}  // namespace
