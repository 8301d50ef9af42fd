/*
 * Checks how BuildStretchedBackground fits a picture to a given size, with a split column and a
 * split row as its last two arguments. Strip makes a picture whose pixels carry their own column
 * or row number, and Index turns a result pixel back into that number, so the first test can say
 * which source line landed where. The second test uses plain colours for shrinking, transparency
 * and sizes that give no picture.
 */
#include "uikit/background_stretch.h"

#include <gtest/gtest.h>

#include "support/pixels.h"

namespace {

// Column x (or row y) of a strip gets the colour 0xFF0000xx + index, so each lands visibly.
std::unique_ptr<kvgdi::Bitmap> Strip(int width, int height, bool byColumn) {
    auto picture = std::make_unique<kvgdi::Bitmap>(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) picture->SetPixel(x, y, kvgdi::Color(0xFF000010u + kvgdi::ARGB(byColumn ? x : y)));
    }
    return picture;
}

// The subtraction is unsigned, so a pixel that Strip did not make, such as 0, becomes a very large
// number and cannot pass for a small index.
std::uint32_t Index(const QImage& image, int x, int y) { return kvgdi::test::Stored(image, x, y) - 0xFF000010u; }

TEST(StretchedBackground, KeepsBothSidesOfTheSplitAndStretchesTheSplitLineOverTheRest) {
    const auto across = BuildStretchedBackground(*Strip(10, 3, true), 30, 3, 4, -1);
    ASSERT_NE(across, nullptr);
    const QImage& wide = across->GetQImage();
    for (int x = 0; x < 30; ++x) {
        // Growing from 10 to 30 columns adds 20, all taken from column 4: it covers 4 to 24, and
        // column 25 shows 25 - 20 = 5.
        const std::uint32_t expected = x < 4 ? x : x <= 24 ? 4 : x - 20;   // 5 to 9 land on 25 to 29
        EXPECT_EQ(Index(wide, x, 1), expected) << "column " << x;
    }
    const auto down = BuildStretchedBackground(*Strip(2, 6, false), 2, 11, -1, -1);   // -1: half, row 3
    ASSERT_NE(down, nullptr);
    for (int y = 0; y < 11; ++y) {
        // Six rows grow to 11, so 5 are added from row 3: it covers rows 3 to 8, and row 9 shows 9
        // - 5 = 4.
        const std::uint32_t expected = y < 3 ? y : y <= 8 ? 3 : y - 5;
        EXPECT_EQ(Index(down->GetQImage(), 0, y), expected) << "row " << y;
    }
    const auto held = BuildStretchedBackground(*Strip(4, 1, true), 6, 1, 99, 0);   // a split past the edge: the last column
    EXPECT_EQ(Index(held->GetQImage(), 5, 0), 3u);
    EXPECT_EQ(Index(held->GetQImage(), 2, 0), 2u);
}

TEST(StretchedBackground, ScalesALargerPictureDownAndShowsTheGreyUnderTransparency) {
    kvgdi::Bitmap halves(40, 4);
    for (int x = 0; x < 40; ++x) {
        for (int y = 0; y < 4; ++y) halves.SetPixel(x, y, kvgdi::Color(x < 20 ? 0xFFFF0000u : 0xFF0000FFu));
    }
    // The width shrinks from 40 to 20 while the height grows from 4 to 8; one larger side is
    // enough for the split at 3, 1 to be ignored.
    const auto fitted = BuildStretchedBackground(halves, 20, 8, 3, 1);
    ASSERT_NE(fitted, nullptr);
    EXPECT_EQ(fitted->GetWidth(), 20u);
    EXPECT_EQ(fitted->GetHeight(), 8u);
    EXPECT_EQ(kvgdi::test::Stored(fitted->GetQImage(), 2, 0), 0xFFFF0000u);   // no split: scaled as a whole
    EXPECT_EQ(kvgdi::test::Stored(fitted->GetQImage(), 17, 7), 0xFF0000FFu);

    kvgdi::Bitmap clear(4, 4);   // transparent
    const auto grey = BuildStretchedBackground(clear, 8, 8, -1, -1);
    kvgdi::Color under;
    grey->GetPixel(5, 5, &under);
    EXPECT_EQ(under.GetValue(), 0xC8333333u);

    EXPECT_EQ(BuildStretchedBackground(clear, 0, 8, -1, -1), nullptr);
    EXPECT_EQ(BuildStretchedBackground(clear, 100000, 100000, -1, -1), nullptr);
}

}  // namespace
