/*
 * Exercises the GDI-style calls on in-memory pages and on a lent Qt painter, judging them by
 * returned values, measured sizes and the pixels left in the image. Most tests create a page, draw
 * through its device context and then read its image directly. Stored pixels are premultiplied, so
 * half-transparent red given as 0x80FF0000 is expected back as 0x80800000. Selection ties objects
 * to a device context, so the order of selecting, deleting the context and deleting the object
 * matters throughout.
 */
#include "kvgdi/gdi.h"

#include <gtest/gtest.h>

#include "kvgdi/graphics.h"
#include "kvgdi/memory_dc.h"
#include "kvgdi/window_dc.h"
#include "support/pixels.h"

using namespace kvgdi;
using kvgdi::test::AreaIs;
using kvgdi::test::InkBounds;
using kvgdi::test::Stored;

namespace {

void Fill(MemoryDc& dc, const QRect& area, ARGB colour) {
    Graphics g(dc.GetDC());
    // Source copy lets the colour replace what is there, alpha included; blended, a translucent
    // fill would mix with an earlier one.
    g.SetCompositingMode(CompositingModeSourceCopy);
    SolidBrush brush{Color(colour)};
    g.FillRectangle(&brush, area.x(), area.y(), area.width(), area.height());
}

}  // namespace

TEST(MemoryDcLifetime, CreatesOnceDestroysTwiceAndRefusesImpossibleSizes) {
    MemoryDc dc;
    EXPECT_FALSE(dc.IsValid());
    dc.Destroy();   // never made: nothing happens
    ASSERT_EQ(dc.Create(nullptr, 40, 30), MemoryDc::CreateResult::Created);
    EXPECT_TRUE(dc.IsValid());
    EXPECT_EQ(dc.GetImage()->size(), QSize(40, 30));
    EXPECT_EQ(InkBounds(*dc.GetImage()), QRect());   // transparent black
    // A page that exists has to be destroyed before another can be made, even at a different size.
    EXPECT_EQ(dc.Create(nullptr, 10, 10), MemoryDc::CreateResult::AlreadyCreated);
    dc.Destroy();
    dc.Destroy();
    EXPECT_FALSE(dc.IsValid());

    EXPECT_EQ(dc.Create(nullptr, 0, 0), MemoryDc::CreateResult::Created);   // a window of no size yet
    // A size of zero is raised to one pixel, so there is still an image to draw on.
    EXPECT_EQ(dc.GetImage()->size(), QSize(1, 1));
    dc.Destroy();
    // A negative side and a page of 100000 by 100000 (40 GB at four bytes a pixel) both fail
    // without leaving a half-made page behind.
    EXPECT_EQ(dc.Create(nullptr, -1, 10), MemoryDc::CreateResult::NoBitmap);
    EXPECT_EQ(dc.Create(nullptr, 100000, 100000), MemoryDc::CreateResult::NoBitmap);
    EXPECT_FALSE(dc.IsValid());
}

TEST(GdiObjects, ASelectedObjectIsNotDeletedAndStockObjectsStay) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 4, 4);
    HDC other = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SelectObject(dc, bitmap), nullptr);           // nothing was selected before
    // Null is also the answer of a successful first selection, so the return value alone cannot
    // show the refusal; the check of SelectedBitmap does.
    EXPECT_EQ(SelectObject(other, bitmap), nullptr);        // one device context at a time
    EXPECT_EQ(other->SelectedBitmap(), nullptr);
    EXPECT_FALSE(DeleteObject(bitmap));

    LOGFONTW description;
    description.lfHeight = -20;
    HFONT font = CreateFontIndirect(&description);
    HGDIOBJ previousFont = SelectObject(dc, font);
    // A new device context starts with the stock font selected, which is why the first font
    // selection returns an object and the first bitmap selection does not.
    EXPECT_EQ(previousFont, GetStockObject(DEFAULT_GUI_FONT));
    EXPECT_FALSE(DeleteObject(font));
    DeleteDC(dc);                                          // lets go of both
    // The same calls that failed above succeed now, because the context that held both objects is
    // gone.
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteObject(GetStockObject(DEFAULT_GUI_FONT)));
    EXPECT_NE(GetStockObject(DEFAULT_GUI_FONT), nullptr);
    DeleteDC(other);
}

TEST(GdiCopy, BitBltCopiesPixelsAlphaIncludedAndStretchBltTakesTheNearest) {
    MemoryDc source, target;
    ASSERT_EQ(source.Create(nullptr, 4, 4), MemoryDc::CreateResult::Created);
    ASSERT_EQ(target.Create(nullptr, 12, 12), MemoryDc::CreateResult::Created);
    Fill(source, QRect(0, 0, 4, 4), 0x80FF0000);
    // Leaves columns 0 and 1 translucent red and makes 2 and 3 opaque blue, so the copies below
    // have a sharp edge to place.
    Fill(source, QRect(2, 0, 2, 4), 0xFF0000FF);
    Fill(target, QRect(0, 0, 12, 12), 0xFF00FF00);

    ASSERT_TRUE(BitBlt(target.GetDC(), 1, 1, 4, 4, source.GetDC(), 0, 0, SRCCOPY));
    const QImage& image = *target.GetImage();
    EXPECT_TRUE(AreaIs(image, QRect(1, 1, 2, 4), 0x80800000));   // replaced, not blended
    EXPECT_TRUE(AreaIs(image, QRect(3, 1, 2, 4), 0xFF0000FF));
    EXPECT_EQ(Stored(image, 0, 0), 0xFF00FF00u);

    ASSERT_TRUE(StretchBlt(target.GetDC(), 0, 6, 8, 4, source.GetDC(), 0, 0, 4, 2, SRCCOPY));
    // Every source pixel becomes a 2 by 2 block, so the colour edge moves from column 2 to column
    // 4 with no mixed colours around it.
    EXPECT_TRUE(AreaIs(image, QRect(0, 6, 4, 4), 0x80800000));
    EXPECT_TRUE(AreaIs(image, QRect(4, 6, 4, 4), 0xFF0000FF));

    // Within one image, overlapping: the source is read before it is overwritten.
    ASSERT_TRUE(BitBlt(target.GetDC(), 2, 1, 4, 1, target.GetDC(), 1, 1, SRCCOPY));
    // Row 1 held red at 1 and 2, blue at 3 and 4; moved right by one it must read red at 2 and 3,
    // blue at 4 and 5. Copying in place from left to right would have smeared the first red over
    // all four.
    EXPECT_EQ(Stored(image, 2, 1), 0x80800000u);
    EXPECT_EQ(Stored(image, 3, 1), 0x80800000u);
    EXPECT_EQ(Stored(image, 4, 1), 0xFF0000FF);
    EXPECT_EQ(Stored(image, 5, 1), 0xFF0000FF);

    EXPECT_FALSE(BitBlt(target.GetDC(), 0, 0, 1, 1, source.GetDC(), 0, 0, 0x00EE0086));   // only plain copies
    // A negative width is refused, not drawn mirrored.
    EXPECT_FALSE(StretchBlt(target.GetDC(), 0, 0, -4, 4, source.GetDC(), 0, 0, 4, 4, SRCCOPY));
}

TEST(GdiFill, FillRectTakesBrushesAndSystemColourNumbers) {
    MemoryDc dc;
    ASSERT_EQ(dc.Create(nullptr, 10, 10), MemoryDc::CreateResult::Created);
    HBRUSH brush = CreateSolidBrush(RGB(0x11, 0x22, 0x33));
    RECT rect{1, 1, 4, 3};
    EXPECT_TRUE(FillRect(dc.GetDC(), &rect, brush));
    // The right and bottom of a RECT are exclusive: 1 to 4 is three columns, 1 to 3 is two rows.
    EXPECT_TRUE(AreaIs(*dc.GetImage(), QRect(1, 1, 3, 2), 0xFF112233));
    EXPECT_EQ(InkBounds(*dc.GetImage()), QRect(1, 1, 3, 2));
    DeleteObject(brush);

    RECT face{5, 5, 7, 7};
    // GDI takes a system colour number plus one in place of a brush handle; the one keeps colour 0
    // apart from a null handle.
    FillRect(dc.GetDC(), &face, reinterpret_cast<HBRUSH>(std::uintptr_t(COLOR_BTNFACE + 1)));
    // A COLORREF keeps red in its lowest byte and has no alpha, so the expected ARGB value is put
    // together channel by channel.
    EXPECT_EQ(Stored(*dc.GetImage(), 5, 5), 0xFF000000u | GetRValue(GetSysColor(COLOR_BTNFACE)) << 16 |
                                                 GetGValue(GetSysColor(COLOR_BTNFACE)) << 8 | GetBValue(GetSysColor(COLOR_BTNFACE)));
    EXPECT_EQ(GetSysColor(COLOR_BTNTEXT), RGB(0, 0, 0));
    EXPECT_EQ(GetSysColor(COLOR_BTNHIGHLIGHT), RGB(255, 255, 255));
    EXPECT_NE(GetSysColor(COLOR_GRAYTEXT), GetSysColor(COLOR_BTNFACE));
}

TEST(GdiText, DrawTextCentresASingleLineAndMeasuresWithCalcRect) {
    MemoryDc dc;
    ASSERT_EQ(dc.Create(nullptr, 200, 60), MemoryDc::CreateResult::Created);
    LOGFONTW description;
    description.lfHeight = -16;
    const wchar_t face[] = L"微软雅黑";
    std::copy(std::begin(face), std::end(face), description.lfFaceName);
    HFONT font = CreateFontIndirect(&description);
    SelectObject(dc.GetDC(), font);
    SetBkMode(dc.GetDC(), TRANSPARENT);
    SetTextColor(dc.GetDC(), RGB(255, 255, 255));

    RECT measured{0, 0, 1000, 0};
    // A length of -1 means the text runs to its terminating zero.
    const int height = DrawText(dc.GetDC(), L"确定&OK", -1, &measured, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_GT(height, 16);
    EXPECT_LT(height, 30);
    EXPECT_EQ(measured.bottom, height);
    // Two ideographs of one em take 32 pixels, and the two Latin letters add the rest.
    EXPECT_GT(measured.right, 40);
    EXPECT_LT(measured.right, 90);
    EXPECT_EQ(InkBounds(*dc.GetImage()), QRect());   // measuring draws nothing

    RECT rect{0, 0, 200, 60};
    DrawText(dc.GetDC(), L"确定&OK", -1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    const QRect ink = InkBounds(*dc.GetImage());
    ASSERT_FALSE(ink.isEmpty());
    // The ink is compared with the middle of the rectangle, 100 and 30, with some slack because
    // glyphs do not fill their line box evenly.
    EXPECT_NEAR(ink.center().x(), 100, 4);
    EXPECT_NEAR(ink.center().y(), 30, 5);
    EXPECT_LE(ink.width(), measured.right);

    SIZE extent;
    ASSERT_TRUE(GetTextExtentPoint32(dc.GetDC(), L"确定OK", 4, &extent));
    EXPECT_NEAR(extent.cx, measured.right, 2);   // the '&' was not shown
    // A selected font cannot be deleted, so the stock font takes its place first.
    SelectObject(dc.GetDC(), GetStockObject(DEFAULT_GUI_FONT));
    DeleteObject(font);
}

TEST(GdiText, AnOpaqueBackgroundFillsBehindTheTextOnly) {
    MemoryDc dc;
    ASSERT_EQ(dc.Create(nullptr, 100, 40), MemoryDc::CreateResult::Created);
    // SetBkMode is not called here: opaque is the mode a new device context starts in.
    SetBkColor(dc.GetDC(), RGB(0, 0, 255));
    RECT rect{10, 5, 100, 40};
    const int height = DrawText(dc.GetDC(), L"Abc", 3, &rect, DT_LEFT);
    const QRect ink = InkBounds(*dc.GetImage());
    // The filled background counts as ink, so the bounds start exactly at the rectangle's corner,
    // not at the first glyph's edge.
    EXPECT_EQ(ink.topLeft(), QPoint(10, 5));
    EXPECT_NEAR(ink.height(), height, 1);
    EXPECT_LT(ink.width(), 60);
    EXPECT_EQ(Stored(*dc.GetImage(), 10, 5), 0xFF0000FFu);
}

// A window lends its painter while it paints: GDI calls and Graphics draw through it, and the
// painter's own state is as it was when the device context closes.
TEST(GdiWindowDc, DrawsThroughALentPainterAndLeavesItsStateAlone) {
    MemoryDc page;
    ASSERT_EQ(page.Create(nullptr, 10, 10), MemoryDc::CreateResult::Created);
    Fill(page, QRect(0, 0, 10, 10), 0x80FF0000);

    QImage window(20, 20, QImage::Format_ARGB32_Premultiplied);
    window.fill(0xFF00FF00);
    QPainter painter(&window);
    // Set before the translation, so it covers window columns 0 to 14; seen through the translated
    // painter it starts at -1, -1.
    painter.setClipRect(QRect(0, 0, 15, 20));   // the region being repainted
    painter.translate(1, 1);
    HDC dc = OpenPainterDc(&painter);
    ASSERT_NE(dc, nullptr);
    EXPECT_TRUE(BitBlt(dc, 0, 0, 20, 10, page.GetDC(), 0, 0, SRCCOPY));
    {
        // The inner block ends the Graphics before the device context it draws through is deleted.
        Graphics g(dc);
        SolidBrush blue{Color(0xFF0000FF)};
        g.FillRectangle(&blue, 0, 12, 20, 3);
    }
    ClosePainterDc(dc);
    EXPECT_EQ(painter.transform(), QTransform::fromTranslate(1, 1));
    EXPECT_EQ(painter.clipBoundingRect().toRect(), QRect(-1, -1, 15, 20));
    painter.end();

    // The lender's transform places the device context (one pixel in), its clip bounds it.
    EXPECT_TRUE(AreaIs(window, QRect(1, 1, 10, 10), 0x80800000));   // copied as they are, alpha too
    // The fill at 0, 12 lands at 1, 13 and, though 20 wide, is cut after column 14, which leaves
    // 14 columns.
    EXPECT_TRUE(AreaIs(window, QRect(1, 13, 14, 3), 0xFF0000FF));
    EXPECT_TRUE(AreaIs(window, QRect(11, 0, 9, 11), 0xFF00FF00));   // the copy ends at the page's edge
    EXPECT_TRUE(AreaIs(window, QRect(15, 13, 5, 3), 0xFF00FF00));   // outside the repainted region

    LOGFONTW description;
    description.lfHeight = -15;
    HFONT font = CreateFontIndirect(&description);
    QFont resolved;
    ASSERT_TRUE(ResolveGdiFont(font, &resolved));
    EXPECT_EQ(resolved, font->font);
    EXPECT_FALSE(ResolveGdiFont(nullptr, &resolved));
    DeleteObject(font);
}
