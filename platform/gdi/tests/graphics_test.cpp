/*
 * Draws through Graphics into small bitmaps and a memory device context, then compares the raw
 * 32-bit pixels with expected values. Pixels are stored premultiplied, so a translucent colour is
 * expected in scaled form, while GetPixel gives the unscaled colour back. Fills use whole-number
 * rectangles, which lets area checks and ink counts be exact. A Graphics carries its own clip,
 * transform and compositing mode, and the order of calls matters: SetClip is resolved with the
 * transform in force at that moment.
 */
#include "kvgdi/graphics.h"

#include <gtest/gtest.h>

#include "kvgdi/gdi.h"
#include "kvgdi/memory_dc.h"
#include "support/pixels.h"

using namespace kvgdi;
using kvgdi::test::AreaIs;
using kvgdi::test::InkBounds;
using kvgdi::test::Stored;

namespace {

// These colours are opaque or fully transparent, so their plain and premultiplied values are the
// same and one constant serves both as brush colour and as expected stored pixel.
constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kBlue = 0xFF0000FF;
constexpr std::uint32_t kNone = 0x00000000;

}  // namespace

TEST(GraphicsFill, StoresPremultipliedAndReadsBackUnpremultiplied) {
    struct Case { ARGB colour; std::uint32_t stored; };
    // Storing scales each colour channel by alpha / 255: in 0x80FF0000 the red becomes 255 * 128 /
    // 255 = 128, which gives 0x80800000. At alpha 0 the colour channels vanish too.
    const Case cases[] = {
        {0xFFFF0000, 0xFFFF0000},
        {0x80FF0000, 0x80800000},
        {0x80FFFFFF, 0x80808080},
        {0xFE000000, 0xFE000000},   // the lobby's alpha-254 text colour stays 254
        {0x00FF00FF, 0x00000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kvgdi::test::Hex(c.colour));
        Bitmap bitmap(8, 8);
        Graphics g(&bitmap);
        SolidBrush brush{Color(c.colour)};
        ASSERT_EQ(g.FillRectangle(&brush, 2, 2, 4, 3), Ok);
        EXPECT_TRUE(AreaIs(bitmap.GetQImage(), QRect(2, 2, 4, 3), c.stored));
        // Counting over the whole bitmap catches paint outside the rectangle, which the area check
        // can't see: 4 x 3 = 12 pixels, or none for a fully transparent brush.
        EXPECT_EQ(kvgdi::test::InkCount(bitmap.GetQImage(), bitmap.GetQImage().rect()), c.stored ? 12 : 0);
        Color back;
        ASSERT_EQ(bitmap.GetPixel(3, 3, &back), Ok);
        // A stored zero has lost its colour, so there is nothing to compare the read-back value
        // with.
        if (c.stored != 0) {
            EXPECT_EQ(back.GetValue(), c.colour);
        }
    }
}

TEST(GraphicsFill, BlendsOverWhatIsThereAndCopiesInSourceCopyMode) {
    Bitmap bitmap(4, 1);
    Graphics g(&bitmap);
    SolidBrush blue{Color(kBlue)};
    SolidBrush halfRed{Color(0x80FF0000)};
    g.FillRectangle(&blue, 0, 0, 4, 1);
    g.FillRectangle(&halfRed, 0, 0, 2, 1);
    // The mode applies to fills made from here on; pixels 0 and 1 are already blended, and pixel 2
    // gets the same brush in copy mode.
    g.SetCompositingMode(CompositingModeSourceCopy);
    g.FillRectangle(&halfRed, 2, 0, 1, 1);

    const std::uint32_t blended = Stored(bitmap.GetQImage(), 0, 0);
    EXPECT_EQ(blended >> 24, 0xFFu);
    EXPECT_EQ((blended >> 16) & 0xFF, 0x80u);
    // Blending keeps 255 - 128 = 127 parts of the blue below, with one step allowed for rounding.
    // The blue had no red, so the red channel is exactly the brush's premultiplied 0x80.
    EXPECT_NEAR(int(blended & 0xFF), 127, 1);
    EXPECT_EQ(Stored(bitmap.GetQImage(), 2, 0), 0x80800000u);   // replaced, alpha and all
    EXPECT_EQ(Stored(bitmap.GetQImage(), 3, 0), kBlue);
}

TEST(GraphicsClip, ClearAndFillsStayInsideTheClipWhereverTheTransformMovesLater) {
    Bitmap bitmap(20, 20);
    Graphics g(&bitmap);
    SolidBrush red{Color(kRed)};
    g.FillRectangle(&red, 0, 0, 20, 20);

    g.TranslateTransform(5, 5);
    g.SetClip(Rect(0, 0, 4, 3));           // lands at device (5, 5, 4, 3)
    g.TranslateTransform(100, 100);        // moving the world afterwards leaves the clip where it is
    ASSERT_EQ(g.Clear(Color(0x00000000)), Ok);
    // The reference is kept across the later fills, so the checks further down see the newly drawn
    // pixels.
    const QImage& image = bitmap.GetQImage();
    EXPECT_TRUE(AreaIs(image, QRect(5, 5, 4, 3), kNone));
    // With red as the background this counts pixels that are no longer red: 4 x 3 = 12, so Clear
    // touched nothing outside the clip.
    EXPECT_EQ(kvgdi::test::InkCount(image, image.rect(), kRed), 12);

    // With the transform reset, the next rectangle is read in device pixels. The clip is still (5,
    // 5, 4, 3), and cutting it at x = 7 leaves columns 7 and 8.
    g.ResetTransform();
    g.IntersectClip(Rect(7, 0, 20, 20));   // (7, 5, 2, 3)
    SolidBrush blue{Color(kBlue)};
    g.FillRectangle(&blue, 0, 0, 20, 20);
    EXPECT_TRUE(AreaIs(image, QRect(7, 5, 2, 3), kBlue));
    // These two columns were cleared earlier but now lie outside the narrowed clip, so the blue
    // must not reach them.
    EXPECT_TRUE(AreaIs(image, QRect(5, 5, 2, 3), kNone));

    RectF bounds;
    g.GetClipBounds(&bounds);
    EXPECT_EQ(bounds.X, 7);
    EXPECT_EQ(bounds.Width, 2);
    g.ResetClip();
    g.FillRectangle(&blue, 0, 0, 20, 20);
    EXPECT_TRUE(AreaIs(image, image.rect(), kBlue));
}

// Clear works on the whole surface in copy mode; after it the Graphics draws with its own
// transform and mode again, and setting its clip again to the same rectangle keeps it.
TEST(GraphicsClip, AfterClearTheGraphicsOwnTransformModeAndClipHold) {
    Bitmap bitmap(20, 20);
    Graphics g(&bitmap);
    g.TranslateTransform(5, 5);
    g.SetCompositingMode(CompositingModeSourceCopy);
    g.SetClip(Rect(0, 0, 10, 10));
    ASSERT_EQ(g.Clear(Color(kBlue)), Ok);
    SolidBrush halfRed{Color(0x80FF0000)};
    // The translation of 5 must have survived Clear for this to land on device (5, 5, 10, 10)
    // again; with a lost transform it would land at (0, 0).
    g.SetClip(Rect(0, 0, 10, 10));
    g.FillRectangle(&halfRed, 0, 0, 2, 2);
    // Starts at device (14, 14), the last pixel inside the clip, so one pixel of the 5 x 5 fill is
    // painted and (15, 15) stays empty.
    g.FillRectangle(&halfRed, 9, 9, 5, 5);
    const QImage& image = bitmap.GetQImage();
    EXPECT_EQ(Stored(image, 5, 5), 0x80800000u);   // replaced, not blended over the blue
    EXPECT_EQ(Stored(image, 7, 7), kBlue);
    EXPECT_EQ(Stored(image, 14, 14), 0x80800000u);
    EXPECT_EQ(Stored(image, 15, 15), kNone);   // the clip still holds
    EXPECT_EQ(Stored(image, 4, 4), kNone);
}

// A page and one of its controls draw into the page's memory image at the same time: the
// page clipped to a rectangle, the control translated to its place and clipped to its size.
TEST(GraphicsSharing, GraphicsOnOneDeviceContextKeepTheirOwnClipAndTransform) {
    MemoryDc memory;
    ASSERT_EQ(memory.Create(nullptr, 40, 40), MemoryDc::CreateResult::Created);
    SolidBrush red{Color(kRed)}, blue{Color(kBlue)}, green{Color(0xFF00FF00)};

    Graphics page(memory.GetDC());
    page.SetClip(Rect(0, 0, 10, 10));
    page.FillRectangle(&red, 0, 0, 40, 40);
    {
        // The inner scope ends this Graphics before the page draws again, so the last page fill
        // also shows that its clip outlives the control's Graphics.
        Graphics control(memory.GetDC());
        control.TranslateTransform(20, 20);
        control.SetClip(Rect(0, 0, 5, 5));
        // Covers device (10, 10) to (110, 110), so the control's own clip has to cut it down to
        // (20, 20, 5, 5).
        control.FillRectangle(&blue, -10, -10, 100, 100);
        page.FillRectangle(&green, 0, 0, 5, 40);       // the page draws while the control lives
        control.FillRectangle(&green, 3, 3, 100, 100);
    }
    page.FillRectangle(&green, 8, 8, 40, 40);

    const QImage& image = *memory.GetImage();
    EXPECT_TRUE(AreaIs(image, QRect(5, 0, 3, 10), kRed));
    EXPECT_TRUE(AreaIs(image, QRect(0, 0, 5, 10), 0xFF00FF00));
    EXPECT_TRUE(AreaIs(image, QRect(8, 8, 2, 2), 0xFF00FF00));
    EXPECT_TRUE(AreaIs(image, QRect(20, 20, 3, 5), kBlue));
    EXPECT_TRUE(AreaIs(image, QRect(23, 23, 2, 2), 0xFF00FF00));
    // The ink runs from the page's corner at 0 to the control's far edge at 20 + 5 = 25.
    EXPECT_EQ(InkBounds(image), QRect(0, 0, 25, 25));
    EXPECT_EQ(kvgdi::test::InkCount(image, QRect(10, 0, 30, 20)), 0);
}

TEST(GraphicsLines, RectanglesCoverTheirEdgesInclusiveAndCurvesPassThroughTheirPoints) {
    Bitmap bitmap(30, 30);
    Graphics g(&bitmap);
    Pen pen(Color(kRed), 1.0f);
    g.DrawRectangle(&pen, 2, 3, 5, 4);
    // The right edge is drawn at x = 2 + 5 = 7 and the bottom edge at y = 3 + 4 = 7, so the
    // outline spans 6 x 5 pixels, one more than the given size each way.
    EXPECT_EQ(InkBounds(bitmap.GetQImage()), QRect(2, 3, 6, 5));
    EXPECT_EQ(Stored(bitmap.GetQImage(), 4, 5), kNone);

    // With tension 0 a cardinal spline is the polyline itself.
    const PointF zigzag[] = {{2, 25}, {10, 12}, {18, 25}, {26, 12}};
    Bitmap curve(30, 30), lines(30, 30);
    Graphics(&curve).DrawCurve(&pen, zigzag, 4, 0.0f);
    Graphics(&lines).DrawLines(&pen, zigzag, 4);
    EXPECT_EQ(curve.GetQImage(), lines.GetQImage());

    Bitmap smooth(30, 30);
    Graphics s(&smooth);
    s.SetSmoothingMode(SmoothingModeAntiAlias);
    Pen thick(Color(kRed), 3.0f);
    ASSERT_EQ(s.DrawCurve(&thick, zigzag, 4), Ok);
    EXPECT_NE(smooth.GetQImage(), lines.GetQImage());
    for (const PointF& p : zigzag) {   // the line is 3 wide, so a pixel beside each point is covered
        int strongest = 0;
        // Anti-aliasing can spread the coverage over neighbours, so the strongest alpha in the 3 x
        // 3 block around the point is taken.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                strongest = std::max(strongest, qAlpha(Stored(smooth.GetQImage(), int(p.X) + dx, int(p.Y) + dy)));
        EXPECT_GT(strongest, 200) << p.X;
    }
    EXPECT_EQ(s.DrawCurve(&thick, zigzag, 1), InvalidParameter);
}

TEST(GraphicsSurface, AGraphicsWithoutSurfaceFailsEveryCallWithoutCrashing) {
    // The cast selects the device context constructor; a bare nullptr would fit the image pointer
    // constructors as well.
    Graphics g(static_cast<HDC>(nullptr));
    EXPECT_EQ(g.GetLastStatus(), WrongState);
    SolidBrush red{Color(kRed)};
    EXPECT_EQ(g.FillRectangle(&red, 0, 0, 1, 1), WrongState);
    EXPECT_EQ(g.Clear(Color(kRed)), WrongState);

    HDC empty = CreateCompatibleDC(nullptr);   // nothing selected yet
    Graphics onEmpty(empty);
    EXPECT_EQ(onEmpty.GetLastStatus(), WrongState);
    DeleteDC(empty);
}
