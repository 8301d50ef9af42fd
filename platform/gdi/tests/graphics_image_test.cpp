/*
 * Checks which source pixels DrawImage takes and where it puts them: at the picture's own size,
 * stretched, cut into nine parts, and onto itself. The pictures give columns or zones colours of
 * their own, so a sample taken from a neighbour shows up as a wrong colour. Each test draws
 * through a Graphics and then reads the stored pixels of the target. Ink bounds, where checked,
 * catch anything drawn outside the intended area, since a new bitmap starts transparent.
 */
#include <gtest/gtest.h>

#include <set>

#include "kvgdi/graphics.h"
#include "support/pixels.h"

using namespace kvgdi;
using kvgdi::test::AreaIs;
using kvgdi::test::InkBounds;
using kvgdi::test::Stored;

namespace {

// A picture whose every column has a colour of its own (column i: red = 10 + 20 i).
std::uint32_t ColumnColour(int column) { return 0xFF000000u | std::uint32_t(10 + 20 * column) << 16 | 0x40; }

// Keep the width at 13 or less: column 12 has red 250, but column 13 would need 270, which no
// longer fits its byte. The caller owns the picture.
std::unique_ptr<Bitmap> ColumnPicture(int width, int height) {
    auto picture = std::make_unique<Bitmap>(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture->SetPixel(x, y, Color(ColumnColour(x)));
    return picture;
}

}  // namespace

TEST(GraphicsImage, DrawsAtItsOwnSizeAsAnExactCopyOntoTransparency) {
    Bitmap picture(3, 2);
    // Opaque, translucent and fully transparent pixels are mixed, because an exact copy must keep
    // every kind of alpha.
    const ARGB colours[] = {0xFFFF0000, 0x80FF0000, 0x00000000, 0x40102030, 0xFF00FF00, 0xC0FFFFFF};
    for (int i = 0; i < 6; ++i) picture.SetPixel(i % 3, i / 3, Color(colours[i]));

    Bitmap target(8, 8);
    Graphics g(&target);
    ASSERT_EQ(g.DrawImage(&picture, 4, 5), Ok);
    // Stored values are compared on both sides, so the check does not depend on how a translucent
    // colour is kept in the image.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Stored(target.GetQImage(), 4 + i % 3, 5 + i / 3), Stored(picture.GetQImage(), i % 3, i / 3)) << i;
    EXPECT_EQ(InkBounds(target.GetQImage()), QRect(4, 5, 3, 2));

    // A part at its own size, and a part reaching outside the picture draws only what is inside.
    Bitmap parts(8, 8);
    Graphics p(&parts);
    p.DrawImage(&picture, 0, 0, 1, 0, 2, 2, UnitPixel);
    // Source column -1 does not exist, so target column 4 stays empty while columns 0 and 1 land
    // on 5 and 6. The part outside is cut off; the rest is neither moved nor widened to fill the
    // gap.
    p.DrawImage(&picture, Rect(4, 4, 3, 2), -1, 0, 3, 2, UnitPixel);
    EXPECT_EQ(Stored(parts.GetQImage(), 0, 0), Stored(picture.GetQImage(), 1, 0));
    EXPECT_EQ(Stored(parts.GetQImage(), 1, 1), Stored(picture.GetQImage(), 2, 1));
    EXPECT_TRUE(AreaIs(parts.GetQImage(), QRect(4, 4, 1, 2), 0));
    EXPECT_EQ(Stored(parts.GetQImage(), 5, 4), Stored(picture.GetQImage(), 0, 0));
    EXPECT_EQ(Stored(parts.GetQImage(), 6, 5), Stored(picture.GetQImage(), 1, 1));
}

// The skinned background's stretch: a 10-pixel picture split at column 4 and widened to 30.
TEST(GraphicsImage, OneColumnStretchFillsItsTargetWithExactlyThatColumn) {
    const auto picture = ColumnPicture(10, 3);
    Bitmap target(30, 3);
    Graphics g(&target);
    g.DrawImage(picture.get(), Rect(0, 0, 4, 3), 0, 0, 4, 3, UnitPixel);
    // One source column covers target columns 4 to 24. Smooth stretching that looked past the
    // source rectangle would mix in columns 3 and 5 near the ends.
    g.DrawImage(picture.get(), Rect(4, 0, 21, 3), 4, 0, 1, 3, UnitPixel);
    g.DrawImage(picture.get(), Rect(25, 0, 5, 3), 5, 0, 5, 3, UnitPixel);

    const QImage& image = target.GetQImage();
    for (int x = 0; x < 30; ++x) {
        // Undoes the three draws: 0 to 3 map to themselves, 4 to 24 to column 4, and 25 to 29 to
        // columns 5 to 9.
        const int column = x < 4 ? x : x <= 24 ? 4 : x - 20;
        EXPECT_TRUE(AreaIs(image, QRect(x, 0, 1, 3), ColumnColour(column))) << "column " << x;
    }
}

// Nine parts: corners at their size, edge strips and centre stretched from the source strips
// that stop one pixel short of the far corner; that last column and row never show.
TEST(GraphicsImage, NinePatchStripsAreSampledOnlyFromTheirOwnPixels) {
    const int iw = 11, ih = 11, c = 3;
    Bitmap picture(iw, ih);
    // With size 11 and corners of 3, pixels 0 to 2 are zone 0, 3 to 6 zone 1, 7 the excluded zone
    // 3, and 8 to 10 zone 2.
    auto zone = [&](int v, int size) { return v < c ? 0 : v < size - c - 1 ? 1 : v == size - c - 1 ? 3 : 2; };
    auto colourOf = [](int zx, int zy) {
        if (zx == 3 || zy == 3) return 0xFFFF00FFu;   // the excluded column and row
        return 0xFF000000u | std::uint32_t(40 + 60 * zx) << 16 | std::uint32_t(40 + 60 * zy) << 8;
    };
    for (int y = 0; y < ih; ++y)
        for (int x = 0; x < iw; ++x) picture.SetPixel(x, y, Color(colourOf(zone(x, iw), zone(y, ih))));

    const int x = 2, y = 1, w = 40, h = 30;
    // Both come to 4, the pixels 3 to 6; pixel 7 is left out by the extra one.
    const int sw = iw - 2 * c - 1, sh = ih - 2 * c - 1;
    Bitmap target(50, 40);
    Graphics g(&target);
    // Bilinear sampling is what could pull the magenta of pixel 7 into a stretched strip, so the
    // test asks for it by name.
    g.SetInterpolationMode(InterpolationModeBilinear);
    const struct { Rect dest; int sx, sy, sw, sh; } parts[] = {
        {{x, y, c, c}, 0, 0, c, c},
        {{x + w - c, y, c, c}, iw - c, 0, c, c},
        {{x, y + h - c, c, c}, 0, ih - c, c, c},
        {{x + w - c, y + h - c, c, c}, iw - c, ih - c, c, c},
        {{x + c, y, w - 2 * c, c}, c, 0, sw, c},
        {{x + c, y + h - c, w - 2 * c, c}, c, ih - c, sw, c},
        {{x, y + c, c, h - 2 * c}, 0, c, c, sh},
        {{x + w - c, y + c, c, h - 2 * c}, iw - c, c, c, sh},
        {{x + c, y + c, w - 2 * c, h - 2 * c}, c, c, sw, sh},
    };
    for (const auto& part : parts) ASSERT_EQ(g.DrawImage(&picture, part.dest, part.sx, part.sy, part.sw, part.sh, UnitPixel), Ok);

    const QImage& image = target.GetQImage();
    // The edges of the zones in the target: 2, 5, 39, 42 across and 1, 4, 28, 31 down.
    const int xs[] = {x, x + c, x + w - c, x + w};
    const int ys[] = {y, y + c, y + h - c, y + h};
    for (int zy = 0; zy < 3; ++zy)
        for (int zx = 0; zx < 3; ++zx) {
            // A QRect made from two points includes both, hence the one taken off the far edges.
            const QRect area(QPoint(xs[zx], ys[zy]), QPoint(xs[zx + 1] - 1, ys[zy + 1] - 1));
            EXPECT_TRUE(AreaIs(image, area, colourOf(zx, zy))) << "zone " << zx << "," << zy;
        }
    EXPECT_EQ(InkBounds(image), QRect(x, y, w, h));

    // Exactly two corners wide and high: the corners and nothing between them.
    Bitmap small(6, 6);
    Graphics s(&small);
    for (const auto& part : parts) {
        Rect d = part.dest;
        // In six pixels the middle has no room: strips and far corners both start at 3, and the
        // strips get a width or height of 0. Drawing such an empty part must still return Ok, so a
        // frame needs no special case at this size.
        d.X = d.X == x ? 0 : d.X == x + c ? c : c;
        d.Y = d.Y == y ? 0 : d.Y == y + c ? c : c;
        d.Width = d.Width == c ? c : 0;
        d.Height = d.Height == c ? c : 0;
        EXPECT_EQ(s.DrawImage(&picture, d, part.sx, part.sy, part.sw, part.sh, UnitPixel), Ok);
    }
    EXPECT_TRUE(AreaIs(small.GetQImage(), QRect(0, 0, 3, 3), colourOf(0, 0)));
    EXPECT_TRUE(AreaIs(small.GetQImage(), QRect(3, 3, 3, 3), colourOf(2, 2)));
}

TEST(GraphicsImage, StretchesSmoothlyByDefaultAndByNearestPixelOnRequest) {
    Bitmap picture(2, 1);
    picture.SetPixel(0, 0, Color(0xFF000000));
    picture.SetPixel(1, 0, Color(0xFFFFFFFF));
    auto distinctColours = [&](InterpolationMode mode) {
        Bitmap target(20, 1);
        Graphics g(&target);
        g.SetInterpolationMode(mode);
        g.DrawImage(&picture, 0, 0, 20, 1);
        std::set<std::uint32_t> seen;
        // A pixel left undrawn would add transparent black to the set, so a count of exactly two
        // for the nearest mode also shows that the whole row was covered.
        for (int x = 0; x < 20; ++x) seen.insert(Stored(target.GetQImage(), x, 0));
        return seen.size();
    };
    EXPECT_GT(distinctColours(InterpolationModeBilinear), 5u);
    EXPECT_EQ(distinctColours(InterpolationModeNearestNeighbor), 2u);

    // Shrinking a uniform photo keeps its colour exactly, also with area averaging.
    Bitmap photo(400, 300);
    // The temporary Graphics ends with this statement, before the photo is read as a source.
    Graphics(&photo).Clear(Color(0xFF336699));
    Bitmap view(100, 80);
    Graphics v(&view);
    v.SetInterpolationMode(InterpolationModeHighQualityBicubic);
    ASSERT_EQ(v.DrawImage(&photo, 10, 5, 38, 29), Ok);
    // The ratios are uneven (400 to 38, 300 to 29), yet the border pixels must not fade towards
    // the transparent surroundings.
    EXPECT_TRUE(AreaIs(view.GetQImage(), QRect(10, 5, 38, 29), 0xFF336699));
    EXPECT_EQ(InkBounds(view.GetQImage()), QRect(10, 5, 38, 29));
}

// A copy at its own size landing on whole pixels takes Qt's plain copy, exact, and leaves
// the Graphics' smooth stretching on for what it draws next.
TEST(GraphicsImage, AWholePixelCopyIsExactAndLeavesSmoothStretchingOn) {
    Bitmap picture(2, 1);
    picture.SetPixel(0, 0, Color(0xFF000000));
    picture.SetPixel(1, 0, Color(0xFFFFFFFF));
    Bitmap target(40, 2);
    Graphics g(&target);
    g.TranslateTransform(3, 0);
    ASSERT_EQ(g.DrawImage(&picture, 1, 0), Ok);
    // The translation of 3 and the position 1 add up to column 4.
    EXPECT_EQ(Stored(target.GetQImage(), 4, 0), 0xFF000000u);
    EXPECT_EQ(Stored(target.GetQImage(), 5, 0), 0xFFFFFFFFu);
    // Drawn in row 1 to keep clear of the copy; the translation puts its 20 pixels at columns 3 to
    // 22.
    g.DrawImage(&picture, 0, 1, 20, 1);
    std::set<std::uint32_t> stretched;
    for (int x = 3; x < 23; ++x) stretched.insert(Stored(target.GetQImage(), x, 1));
    EXPECT_GT(stretched.size(), 5u);
}

TEST(GraphicsImage, RefusesEmptySourcesAndDrawsNothingIntoEmptyTargets) {
    const auto picture = ColumnPicture(4, 4);
    Bitmap target(10, 10);
    Graphics g(&target);
    // An empty source is an error, while an empty or negative target below is accepted and draws
    // nothing.
    EXPECT_EQ(g.DrawImage(picture.get(), Rect(0, 0, 5, 5), 1, 1, 0, 3, UnitPixel), InvalidParameter);
    EXPECT_EQ(g.DrawImage(picture.get(), Rect(0, 0, 0, 5), 0, 0, 4, 4, UnitPixel), Ok);
    EXPECT_EQ(g.DrawImage(picture.get(), Rect(0, 0, -3, 5), 0, 0, 4, 4, UnitPixel), Ok);
    EXPECT_EQ(g.DrawImage(picture.get(), Rect(0, 0, 5, 5), 10, 10, 4, 4, UnitPixel), Ok);   // wholly outside
    EXPECT_EQ(g.DrawImage(nullptr, 0, 0), InvalidParameter);
    // A bitmap that could not be made is refused in the same way as a null one.
    Bitmap failed(-1, 5);
    EXPECT_EQ(g.DrawImage(&failed, 0, 0), InvalidParameter);
    EXPECT_EQ(InkBounds(target.GetQImage()), QRect());
}

TEST(GraphicsImage, DrawingABitmapOntoItselfReadsItsPixelsBeforeOverwritingThem) {
    const auto picture = ColumnPicture(8, 1);
    Graphics g(picture.get());
    ASSERT_EQ(g.DrawImage(picture.get(), Rect(2, 0, 6, 1), 0, 0, 6, 1, UnitPixel), Ok);
    // Column 4 must show the old column 2. Copied in place from left to right, it would show
    // column 0 again, already moved there by the same draw.
    for (int x = 2; x < 8; ++x) EXPECT_EQ(Stored(picture->GetQImage(), x, 0), ColumnColour(x - 2)) << x;
}
