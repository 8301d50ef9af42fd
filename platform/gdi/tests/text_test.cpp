// Text is checked tolerantly: where the ink lies and how measurements relate, never glyphs.
#include <gtest/gtest.h>

#include <thread>

#include "kvgdi/graphics.h"
#include "support/pixels.h"

using namespace kvgdi;
using kvgdi::test::InkBounds;

namespace {

const wchar_t kFamily[] = L"微软雅黑";
constexpr ARGB kWhite = 0xFFFFFFFF;

// Measuring needs a Graphics but no room to draw, so a 1 x 1 bitmap is enough. The length -1 means
// the text ends at its terminator, and the default zero-size rectangle sets no limit, which gives
// the natural size on unwrapped lines.
RectF Measure(const wchar_t* text, const Font& font, const RectF& rect = RectF(0, 0, 0, 0),
              const StringFormat* format = nullptr, INT* fitted = nullptr, INT* lines = nullptr) {
    Bitmap scratch(1, 1);
    Graphics g(&scratch);
    RectF box;
    EXPECT_EQ(g.MeasureString(text, -1, &font, rect, format, &box, fitted, lines), Ok);
    return box;
}

// Sets a single measurable range on the caller's format, replacing earlier ranges, which is why
// the format is not const. The result is the bounding box of the region for that range.
RectF RangeBounds(const wchar_t* text, const Font& font, const RectF& rect, StringFormat& format, int first, int length) {
    Bitmap scratch(1, 1);
    Graphics g(&scratch);
    const CharacterRange range(first, length);
    format.SetMeasurableCharacterRanges(1, &range);
    Region region;
    EXPECT_EQ(g.MeasureCharacterRanges(text, -1, &font, rect, &format, 1, &region), Ok);
    RectF bounds;
    region.GetBounds(&bounds, &g);
    return bounds;
}

// Draws on a fresh transparent bitmap, so anything not zero is ink. The rectangle has to fit into
// the given size, or ink beyond the bitmap would go unseen.
QRect InkOf(const wchar_t* text, const Font& font, const RectF& rect, const StringFormat* format, QSize size = {200, 80}) {
    Bitmap bitmap(size.width(), size.height());
    Graphics g(&bitmap);
    SolidBrush white{Color(kWhite)};
    EXPECT_EQ(g.DrawString(text, -1, &font, rect, format, &white), Ok);
    return InkBounds(bitmap.GetQImage());
}

}  // namespace

TEST(TextLayout, AlignmentsPlaceTheInkInTheRectangle) {
    const Font font(kFamily, 20.0f, FontStyleRegular, UnitPixel);
    const RectF rect(10, 10, 180, 60);
    const RectF box = Measure(L"卡拉OK", font);
    struct Case { StringAlignment h, v; };
    const Case cases[] = {
        {StringAlignmentNear, StringAlignmentNear},   {StringAlignmentCenter, StringAlignmentNear},
        {StringAlignmentFar, StringAlignmentNear},    {StringAlignmentNear, StringAlignmentCenter},
        {StringAlignmentCenter, StringAlignmentCenter}, {StringAlignmentFar, StringAlignmentFar},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << "," << c.v);
        StringFormat format;
        format.SetAlignment(c.h);
        format.SetLineAlignment(c.v);
        const QRect ink = InkOf(L"卡拉OK", font, rect, &format);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_TRUE(QRectF(10, 10, 180, 60).contains(QRectF(ink)));
        // The alignment values 0, 1 and 2 halve to the share of free space put before the text. A
        // text 80 wide leaves 100 free, so it starts at 10, 60 or 110.
        const double expectLeft = 10 + (180 - box.Width) * (int(c.h) / 2.0);
        // Glyphs rarely fill their box to the edge, so the ink gets a few pixels of tolerance. The
        // measured box further down is held to 0.01.
        EXPECT_NEAR(ink.left(), expectLeft, 4);
        EXPECT_NEAR(ink.right() + 1, expectLeft + box.Width, 4);
        const double expectTop = 10 + (60 - box.Height) * (int(c.v) / 2.0);
        // Vertically the ink merely has to stay within the line's box, because the letters don't
        // use its full height.
        EXPECT_GE(ink.top(), expectTop - 1);
        EXPECT_LE(ink.bottom() + 1, expectTop + box.Height + 1);

        const RectF measured = Measure(L"卡拉OK", font, rect, &format);
        EXPECT_NEAR(measured.X, expectLeft, 0.01);
        EXPECT_NEAR(measured.Y, expectTop, 0.01);
    }
}

TEST(TextLayout, WidthsGrowWithTheTextAndAnEmptyTextMeasuresNothing) {
    const Font font(kFamily, 16.875f, FontStyleRegular, UnitPixel);
    const wchar_t* texts[] = {L"a", L"ab", L"abc", L"abc歌", L"abc歌歌", L"abc歌歌 x"};
    // Starting at zero makes the first comparison check that even a single letter has a width.
    REAL previous = 0;
    for (const wchar_t* text : texts) {
        const RectF box = Measure(text, font);
        EXPECT_GT(box.Width, previous) << QString::fromWCharArray(text).toStdString();
        previous = box.Width;
    }
    const RectF empty = Measure(L"", font, RectF(5, 6, 100, 100));
    EXPECT_EQ(empty.Width, 0);
    // The empty text still reports the rectangle's origin, so a caller can rely on the position.
    EXPECT_EQ(empty.X, 5);
    EXPECT_EQ(InkOf(L"", font, RectF(0, 0, 100, 40), nullptr), QRect());
}

TEST(TextLayout, WrapsAtWordsAndTheLineLimitDropsAPartialLine) {
    const Font font(kFamily, 16.0f, FontStyleRegular, UnitPixel);
    const REAL line = font.GetHeight(96.0f);
    const wchar_t* text = L"one two three four five six seven eight nine ten";
    // Two and a half lines high, so the third line fits in part: the plain format counts it and
    // the line limit drops it.
    const RectF rect(0, 0, 90, line * 2.5f);
    INT fitted = 0, lines = 0;

    StringFormat plain;
    const RectF partial = Measure(text, font, rect, &plain, &fitted, &lines);
    EXPECT_EQ(lines, 3);   // two whole lines and the top of a third
    // The measured height covers the third line in full and so exceeds the rectangle, although
    // drawing is clipped to it.
    EXPECT_NEAR(partial.Height, 3 * line, 0.01);
    EXPECT_LE(partial.Width, 90);
    const QRect clipped = InkOf(text, font, rect, &plain);
    EXPECT_LE(clipped.bottom() + 1, int(std::ceil(rect.Height)));   // clipped to the rectangle

    StringFormat limited(StringFormatFlagsLineLimit);
    Measure(text, font, rect, &limited, &fitted, &lines);
    EXPECT_EQ(lines, 2);
    EXPECT_GT(fitted, 5);
    EXPECT_LT(fitted, 30);
    // The text has 48 characters. The break's space may or may not be counted, so both 7 for "one
    // two" and 8 with the space after it are accepted.
    EXPECT_TRUE(fitted == 48 || text[fitted - 1] == L' ' || text[fitted] == L' ');   // ends at a word

    // A rectangle lower than one line shows nothing under the line limit.
    Measure(text, font, RectF(0, 0, 90, line - 1), &limited, &fitted, &lines);
    EXPECT_EQ(lines, 0);
    EXPECT_EQ(fitted, 0);

    // Explicit breaks break, "\r\n" once.
    Measure(L"a\r\nb\nc", font, RectF(0, 0, 200, 200), &plain, &fitted, &lines);
    // Counting "\r" and "\n" as separate breaks would give four lines.
    EXPECT_EQ(lines, 3);
}

TEST(TextLayout, EllipsisWordTrimsTheLastShownLineAtAWord) {
    const Font font(kFamily, 16.0f, FontStyleRegular, UnitPixel);
    const wchar_t* text = L"alpha beta gamma delta epsilon";
    const RectF whole = Measure(L"alpha beta gamma", font);
    // Four pixels wider than the first three words and 1.2 lines high, so the line limit leaves
    // one line and the ellipsis has to find its room in that width.
    const RectF rect(0, 0, whole.Width + 4, font.GetHeight(96.0f) * 1.2f);

    StringFormat format(StringFormatFlagsLineLimit);
    format.SetTrimming(StringTrimmingEllipsisWord);
    format.SetAlignment(StringAlignmentCenter);
    format.SetLineAlignment(StringAlignmentCenter);
    INT fitted = 0, lines = 0;
    const RectF box = Measure(text, font, rect, &format, &fitted, &lines);
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(fitted == 5 || fitted == 10) << fitted;   // "alpha…" or "alpha beta…", never inside a word
    EXPECT_LE(box.Width, rect.Width);
    EXPECT_GT(box.Width, Measure(fitted == 5 ? L"alpha" : L"alpha beta", font).Width);   // the ellipsis is there

    // No wrapping: one line, cut at a word when too wide.
    StringFormat noWrap(StringFormatFlagsNoWrap);
    noWrap.SetTrimming(StringTrimmingEllipsisWord);
    Measure(text, font, RectF(0, 0, whole.Width + 4, 100), &noWrap, &fitted, &lines);
    EXPECT_EQ(lines, 1);
    // The height of 100 would hold several lines, so the single line comes from the no-wrap flag.
    // Here 16, the length of "alpha beta gamma", is accepted too.
    EXPECT_TRUE(fitted == 5 || fitted == 10 || fitted == 16) << fitted;

    // A single word wider than the line is cut inside it.
    StringFormat character(StringFormatFlagsNoWrap);
    character.SetTrimming(StringTrimmingEllipsisWord);
    Measure(L"Supercalifragilistic", font, RectF(0, 0, 60, 100), &character, &fitted, &lines);
    EXPECT_GT(fitted, 0);
    // The word has 20 letters, so a smaller count means it was cut, and a count above zero means
    // it was not dropped whole.
    EXPECT_LT(fitted, 20);
}

TEST(TextMeasure, CharacterRangesAbutFromLeftToRightAndARightAlignedWipeStartsAtTheText) {
    const Font font(kFamily, 30.0f, FontStyleRegular, UnitPixel);
    const wchar_t* text = L"我的歌声里 ok";
    const RectF rect(20, 10, 600, 50);
    for (StringAlignment align : {StringAlignmentNear, StringAlignmentCenter, StringAlignmentFar}) {
        SCOPED_TRACE(align);
        StringFormat format;
        format.SetAlignment(align);
        format.SetLineAlignment(StringAlignmentCenter);
        const RectF box = Measure(text, font, rect, &format);
        // The text has eight characters: five ideographs, a space and two letters, so this range
        // covers it completely.
        const RectF all = RangeBounds(text, font, rect, format, 0, 8);
        EXPECT_NEAR(all.X, box.X, 0.01);   // the wipe starts at the text's left edge
        EXPECT_NEAR(all.Width, box.Width, 0.5);
        // Walks along the text: x holds the right edge of the previous character, where the next
        // one has to begin. A gap or overlap would make a wipe over the text jump.
        REAL x = all.X;
        for (int i = 0; i < 8; ++i) {
            const RectF one = RangeBounds(text, font, rect, format, i, 1);
            EXPECT_NEAR(one.X, x, 0.01) << i;
            // Holds for the space at index 5 as well.
            EXPECT_GT(one.Width, 0) << i;
            x = one.X + one.Width;
        }
        EXPECT_NEAR(x, all.X + all.Width, 0.01);
        // The rectangle ends at 20 + 600 = 620, so the bitmap is made 640 wide to keep far-aligned
        // ink visible.
        const QRect ink = InkOf(text, font, rect, &format, {640, 80});
        EXPECT_NEAR(ink.left(), all.X, 4);
        EXPECT_NEAR(ink.right() + 1, all.X + all.Width, 4);
    }
}

TEST(TextMeasure, ACharacterOutsideTheBmpIsOneCharacter) {
    const Font font(kFamily, 24.0f, FontStyleRegular, UnitPixel);
    // With a 32-bit wchar_t the character outside the BMP takes one element, which puts "b" at
    // index 2.
    const wchar_t text[] = L"a\U0001F3A4b";   // three wchar_t
    StringFormat format;
    const RectF rect(0, 0, 400, 40);
    const RectF a = RangeBounds(text, font, rect, format, 0, 1);
    const RectF mic = RangeBounds(text, font, rect, format, 1, 1);
    const RectF b = RangeBounds(text, font, rect, format, 2, 1);
    EXPECT_GT(mic.Width, 0);
    EXPECT_NEAR(mic.X, a.X + a.Width, 0.01);
    EXPECT_NEAR(b.X, mic.X + mic.Width, 0.01);

    Bitmap scratch(1, 1);
    Graphics g(&scratch);
    // Starts at 2 and runs for 2, so it ends at 4 in a text of 3.
    const CharacterRange past(2, 2);
    format.SetMeasurableCharacterRanges(1, &past);
    Region region;
    EXPECT_EQ(g.MeasureCharacterRanges(text, 3, &font, rect, &format, 1, &region), InvalidParameter);
    // This call also offers room for no region although one range is set.
    EXPECT_EQ(g.MeasureCharacterRanges(text, 3, &font, rect, &format, 0, &region), InvalidParameter);
    INT fitted = 0;
    Measure(text, font, rect, &format, &fitted);
    // The range past the end is still set on the format, yet it does not disturb MeasureString,
    // which fits all three characters.
    EXPECT_EQ(fitted, 3);
}

TEST(TextDraw, AtAPointTheAlignmentIsAroundThePoint) {
    const Font font(kFamily, 20.0f, FontStyleRegular, UnitPixel);
    const RectF box = Measure(L"3/12", font);
    for (StringAlignment align : {StringAlignmentNear, StringAlignmentCenter, StringAlignmentFar}) {
        StringFormat format;
        format.SetAlignment(align);
        Bitmap bitmap(200, 60);
        Graphics g(&bitmap);
        SolidBrush white{Color(kWhite)};
        ASSERT_EQ(g.DrawString(L"3/12", -1, &font, PointF(100, 10), &format, &white), Ok);
        const QRect ink = InkBounds(bitmap.GetQImage());
        // The point replaces the rectangle: the text starts at it, is centred on it or ends at it.
        // A text 40 wide would begin at 100, 80 or 60.
        EXPECT_NEAR(ink.left(), 100 - box.Width * (int(align) / 2.0), 3) << align;
        EXPECT_GE(ink.top(), 10);
    }
}

TEST(TextDraw, DrawsTheSameOnAnyImageResolutionAndOnAWorkerThread) {
    const Font font(kFamily, 18.75f, FontStyleRegular, UnitPixel);
    auto draw = [&](QImage& image) {
        // A QImage made from a size has undefined contents, so it must be emptied before drawing
        // for the comparisons to mean anything.
        image.fill(Qt::transparent);
        Graphics g(&image);
        SolidBrush white{Color(kWhite)};
        g.SetTextRenderingHint(TextRenderingHintAntiAliasGridFit);
        g.DrawString(L"歌词 lyric", -1, &font, RectF(4, 4, 192, 40), nullptr, &white);
    };
    QImage at96(200, 50, QImage::Format_ARGB32_Premultiplied);
    draw(at96);
    QImage at72(200, 50, QImage::Format_ARGB32_Premultiplied);
    // 2835 dots per metre is about 72 dpi. The font size is in pixels, so the image's resolution
    // must not scale the text.
    at72.setDotsPerMeterX(2835);
    at72.setDotsPerMeterY(2835);
    draw(at72);
    QImage onWorker(200, 50, QImage::Format_ARGB32_Premultiplied);
    std::thread worker([&] { draw(onWorker); });
    // The join comes before any look at the worker's image. The font is made on the main thread
    // and shared with the worker.
    worker.join();

    // Two blank images would compare as equal, so the reference must contain ink first.
    ASSERT_FALSE(InkBounds(at96).isEmpty());
    EXPECT_EQ(InkBounds(at72), InkBounds(at96));
    EXPECT_EQ(onWorker, at96);
}
