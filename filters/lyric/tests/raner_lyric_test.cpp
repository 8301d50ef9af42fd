/*
 * Checks the renderer that paints a lyric line in two colour pairs and wipes from the unsung to
 * the sung one. The fixture holds a font, an image and one renderer; Draw paints a fresh
 * background and the line, and the tests then count pixels of an exact colour in column ranges.
 * Where the wipe should stand comes from Measure, which asks the text layout and not the renderer.
 * The renderer lives through a whole test, so its cache carries over from one Draw to the next.
 */
#include "karvo/lyric/raner_lyric.h"

#include <gtest/gtest.h>

#include "kvgdi/surface.h"
#include "lyric_measure.h"
#include "support/pixels.h"

namespace {

// Four clearly different opaque colours, none equal to the background, let a pixel be assigned to
// one fill or outline by its exact value.
constexpr LyricArgb kSingFill = 0xFFFF0000;
constexpr LyricArgb kSingOutline = 0xFF0000FF;
constexpr LyricArgb kSangFill = 0xFF00FF00;
constexpr LyricArgb kSangOutline = 0xFFFFFF00;
constexpr uint32_t kBackground = 0xFF202020;

// Pixels of exactly one colour in a column range of an image.
int CountColor(const QImage& image, uint32_t color, int fromX = 0, int toX = INT_MAX) {
    // The range includes fromX and excludes toX. Both are clamped to the image, so callers may
    // pass a column outside it.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = std::max(0, fromX); x < std::min(image.width(), toX); ++x)
            if (kvgdi::test::Stored(image, x, y) == color) ++count;
    return count;
}

class RanerLyricTest : public ::testing::Test {
protected:
    RanerLyricTest()
        : m_font(L"黑体", 40.0f, kvgdi::FontStyleBold, kvgdi::UnitPixel),
          m_image(kvgdi::MakeArgbImage(800, 200)),
          m_renderer(kFilterOutlineAlpha) {
        m_renderer.SetFont(&m_font);
        // The row covers x 20 to 720 and y 50 to 110 of an 800 by 200 image, leaving a margin on
        // each side where stray ink would show.
        m_renderer.SetRect(kvgdi::Rect(20, 50, 700, 60));
        m_renderer.SetSingColors(kSingFill, kSingOutline);
        m_renderer.SetSangColors(kSangFill, kSangOutline);
    }

    // Checked here and not in the constructor because a fatal assertion needs a function it can
    // return from. If it fails, the test body is not run.
    void SetUp() override { ASSERT_TRUE(m_font.IsAvailable()); }

    void Draw(std::wstring_view text, int sung, int length, float fraction) {
        // Wiping the image first means the counts see only the latest drawing.
        m_image.fill(kBackground);
        kvgdi::Graphics graphics(&m_image);
        GraphicsLyricCanvas canvas(graphics);
        m_renderer.Draw(canvas, text, sung, length, fraction);
    }

    // Where the characters [first, first + count) of the text lie in the image.
    std::pair<float, float> Measure(std::wstring_view text, int first, int count, kvgdi::StringAlignment align) {
        // first and count are wide characters here, while Draw takes UTF-16 units. The two agree
        // until a character lies outside the BMP. The measured edges start at the row, so its X is
        // added.
        const kvgdi::Rect& rect = m_renderer.GetRect();
        const auto [left, right] = lyric_test::MeasureCharacters(m_font, rect.Width, rect.Height, text, first, count, align);
        return {static_cast<float>(rect.X) + left, static_cast<float>(rect.X) + right};
    }

    // The renderer is given this font's address. Members are destroyed in reverse order, so
    // declaring the font first keeps it alive longer than the renderer.
    kvgdi::Font m_font;
    QImage m_image;
    CRanerLyric m_renderer;
};

TEST_F(RanerLyricTest, NothingSungShowsTheSingColoursInsideTheLineOnly) {
    Draw(L"一二三四", 0, 2, 0.0f);
    EXPECT_GT(CountColor(m_image, kSingFill), 100);
    EXPECT_EQ(CountColor(m_image, kSangFill), 0);
    const QRect ink = kvgdi::test::InkBounds(m_image, kBackground);
    EXPECT_TRUE(QRect(20, 50, 700, 60).contains(ink)) << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
}

TEST_F(RanerLyricTest, WholeLineSungShowsTheSangColoursOnly) {
    // 4 is exactly the length of the text and 9 lies beyond it; both mean that the whole line is
    // sung.
    for (int sung : {4, 9}) {
        SCOPED_TRACE(sung);
        Draw(L"一二三四", sung, 0, 0.0f);
        EXPECT_GT(CountColor(m_image, kSangFill), 100);
        EXPECT_EQ(CountColor(m_image, kSingFill), 0);
    }
}

TEST_F(RanerLyricTest, WipeEndsAtTheFractionOfTheCurrentSyllablesWidth) {
    // Six horizontal bars: the wipe cuts the bar it stands in.
    const std::wstring text = L"一一一一一一";
    const auto [left, right] = Measure(text, 3, 2, kvgdi::StringAlignmentNear);
    Draw(text, 3, 2, 0.25f);
    // The fraction applies to the current syllable alone: if its two bars spanned 140 to 220, the
    // wipe would stand at 160.
    const int wipe = static_cast<int>(left + (right - left) * 0.25f);
    // The cast drops the fraction of a pixel, so the column at the wipe and its neighbour are left
    // out of the strict checks.
    EXPECT_EQ(CountColor(m_image, kSangFill, wipe + 1), 0);
    EXPECT_EQ(CountColor(m_image, kSingFill, 0, wipe - 1), 0);
    EXPECT_GT(CountColor(m_image, kSangFill, static_cast<int>(left), wipe), 0);   // the syllable's first part is sung
    EXPECT_GT(CountColor(m_image, kSingFill, wipe, static_cast<int>(right)), 0);

    // Between syllables the wipe stands at the next syllable's left edge.
    Draw(text, 3, 2, 0.0f);
    EXPECT_EQ(CountColor(m_image, kSangFill, static_cast<int>(left) + 1), 0);
    EXPECT_GT(CountColor(m_image, kSangFill), 0);
}

TEST_F(RanerLyricTest, RightAlignedLineWipesFromItsTextsLeftEdge) {
    m_renderer.SetAlign(kvgdi::StringAlignmentFar);
    const std::wstring text = L"一一";
    const auto [left, right] = Measure(text, 0, 1, kvgdi::StringAlignmentFar);
    // Makes sure that the layout really is right-aligned; otherwise a wipe counted from the row's
    // left edge could pass unnoticed.
    ASSERT_GT(left, 400.0f);   // the text sits at the right of the row
    Draw(text, 0, 1, 1.0f);
    EXPECT_GT(CountColor(m_image, kSangFill, static_cast<int>(left), static_cast<int>(right) + 1), 0);
    EXPECT_EQ(CountColor(m_image, kSangFill, static_cast<int>(right) + 1), 0);
}

TEST_F(RanerLyricTest, CountsUnitsOutsideTheBmpAsTheLyricsDo) {
    // The clef takes units 0 and 1; unit 2 is the first bar, half sung.
    const std::wstring text = L"\U0001D11E一一";
    // Wide character 1 is the same bar as UTF-16 unit 2 in the Draw call below.
    const auto [left, right] = Measure(text, 1, 1, kvgdi::StringAlignmentNear);
    Draw(text, 2, 1, 0.5f);
    const int middle = static_cast<int>((left + right) / 2);
    EXPECT_GT(CountColor(m_image, kSangFill, static_cast<int>(left), middle), 0);
    EXPECT_EQ(CountColor(m_image, kSangFill, middle + 1), 0);
    EXPECT_GT(CountColor(m_image, kSingFill, middle + 1, static_cast<int>(right)), 0);
}

TEST_F(RanerLyricTest, RepaintsTheCacheOnlyForANewTextOrSize) {
    Draw(L"一二", 0, 0, 0.0f);
    // New colours alone do not make the cache stale; it is kept by text and size.
    m_renderer.SetSingColors(0xFF00FFFF, kSingOutline);
    Draw(L"一二", 0, 0, 0.0f);   // same text: the cached colours
    EXPECT_GT(CountColor(m_image, kSingFill), 0);
    EXPECT_EQ(CountColor(m_image, 0xFF00FFFF), 0);

    Draw(L"三四", 0, 0, 0.0f);   // another text of the same length: repainted
    EXPECT_EQ(CountColor(m_image, kSingFill), 0);
    EXPECT_GT(CountColor(m_image, 0xFF00FFFF), 0);

    // The cache still holds the line in 0xFF00FFFF, so finding no kSingFill after the move proves
    // that nothing was repainted.
    m_renderer.SetSingColors(kSingFill, kSingOutline);
    m_renderer.SetRect(kvgdi::Rect(20, 120, 700, 60));   // moved: kept, drawn at the new place
    Draw(L"三四", 0, 0, 0.0f);
    EXPECT_EQ(CountColor(m_image, kSingFill), 0);
    EXPECT_TRUE(QRect(20, 120, 700, 60).contains(kvgdi::test::InkBounds(m_image, kBackground)));

    m_renderer.SetRect(kvgdi::Rect(20, 120, 600, 60));   // resized: repainted
    Draw(L"三四", 0, 0, 0.0f);
    EXPECT_GT(CountColor(m_image, kSingFill), 0);
}

TEST_F(RanerLyricTest, ClearBlackensTheLineAndForgetsTheCache) {
    Draw(L"一二", 0, 0, 0.0f);
    m_renderer.SetSingColors(0xFF00FFFF, kSingOutline);
    m_image.fill(kBackground);
    kvgdi::Graphics graphics(&m_image);
    GraphicsLyricCanvas canvas(graphics);
    m_renderer.Clear(canvas);
    // Black fills the renderer's own rectangle, and the rows above it keep the background.
    EXPECT_TRUE(kvgdi::test::AreaIs(m_image, QRect(20, 50, 700, 60), 0xFF000000));
    EXPECT_TRUE(kvgdi::test::AreaIs(m_image, QRect(0, 0, 800, 50), kBackground));
    // Text and size are the same as before, so the new colour can only appear because Clear
    // dropped the cached line.
    m_renderer.Draw(canvas, L"一二", 0, 0, 0.0f);
    EXPECT_GT(CountColor(m_image, 0xFF00FFFF), 0);
}

TEST_F(RanerLyricTest, DrawsNothingWithoutAFontOrWithAnEmptyRectangle) {
    m_renderer.SetFont(nullptr);
    Draw(L"一二", 1, 1, 0.5f);
    EXPECT_TRUE(kvgdi::test::AreaIs(m_image, m_image.rect(), kBackground));
    // The font is put back so that the zero width is the only reason left for drawing nothing.
    m_renderer.SetFont(&m_font);
    m_renderer.SetRect(kvgdi::Rect(20, 50, 0, 60));
    Draw(L"一二", 1, 1, 0.5f);
    EXPECT_TRUE(kvgdi::test::AreaIs(m_image, m_image.rect(), kBackground));
}

}  // namespace
