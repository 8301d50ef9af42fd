/*
 * Checks how font requests turn into usable Qt fonts: by family name, by size and unit, and by GDI
 * description. The name tests follow a request down to the drawn pixels, so a family that resolves
 * but draws nothing fails as well. The size tests compare pixel sizes, measured widths and line
 * heights with figures worked out from the em. Expected family names and the 1.448 line ratio
 * belong to particular fonts, which must be installed where the tests run.
 */
#include "kvgdi/font.h"

#include <gtest/gtest.h>

#include <QFontInfo>

#include "kvgdi/gdi.h"
#include "kvgdi/graphics.h"
#include "support/pixels.h"

using namespace kvgdi;

TEST(FontAliases, TheChineseFamiliesTheProgramsAskForResolveToInstalledCjkFonts) {
    struct Case { const wchar_t* asked; const char* resolved; };
    const Case cases[] = {
        {L"微软雅黑", "Noto Sans CJK SC"},  {L"黑体", "Noto Sans CJK SC"},   {L"宋体", "Noto Serif CJK SC"},
        {L"新宋体", "Noto Serif CJK SC"},   {L"楷体", "AR PL UKai CN"},      {L"楷体_GB2312", "AR PL UKai CN"},
        {L"微軟正黑體", "Noto Sans CJK TC"}, {L"Times New Roman", "DejaVu Serif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resolved);
        const FontFamily family(c.asked);
        EXPECT_TRUE(family.IsAvailable());
        EXPECT_EQ(family.GetLastStatus(), Ok);
        const Font font(&family, 20.0f, FontStyleRegular, UnitPixel);
        ASSERT_TRUE(font.IsAvailable());
        // QFontInfo names the font Qt really matched; QFont::family would only repeat what was
        // asked for.
        EXPECT_EQ(QFontInfo(font.GetQFont()).family().toStdString(), c.resolved);

        Bitmap bitmap(40, 40);
        Graphics g(&bitmap);
        SolidBrush white{Color(0xFFFFFFFF)};
        ASSERT_EQ(g.DrawString(L"中", 1, &font, PointF(5, 5), &white), Ok);
        EXPECT_GT(kvgdi::test::InkCount(bitmap.GetQImage(), bitmap.GetQImage().rect()), 40);
    }
}

TEST(FontAliases, AFamilyNothingStandsForIsNotAvailableAndDrawsNothing) {
    EXPECT_FALSE(CanCreateFontFamily(L"No Such Family 7"));
    EXPECT_FALSE(CanCreateFontFamily(L""));
    const FontFamily family(L"No Such Family 7");
    EXPECT_FALSE(family.IsAvailable());
    // Reading the status also resets it: the first call gives FontFamilyNotFound and the next one
    // Ok, so these two lines cannot be swapped or merged.
    EXPECT_EQ(family.GetLastStatus(), FontFamilyNotFound);
    EXPECT_EQ(family.GetLastStatus(), Ok);

    const Font font(L"No Such Family 7", 16.0f, FontStyleRegular, UnitPixel);
    EXPECT_FALSE(font.IsAvailable());
    EXPECT_EQ(font.GetLastStatus(), FontFamilyNotFound);
    Bitmap bitmap(40, 40);
    Graphics g(&bitmap);
    SolidBrush white{Color(0xFFFFFFFF)};
    EXPECT_EQ(g.DrawString(L"中", 1, &font, PointF(5, 5), &white), InvalidParameter);
    EXPECT_EQ(kvgdi::test::InkBounds(bitmap.GetQImage()), QRect());

    // The program's first choices, in its order: the first that can be created wins.
    const wchar_t* choices[] = {L"微软雅黑", L"黑体", L"楷体", L"宋体", L"微軟正黑體"};
    for (const wchar_t* name : choices) EXPECT_TRUE(CanCreateFontFamily(name));
}

TEST(FontSizes, FractionalPixelSizesKeepTheirFractionInWidthsAndLineSpacing) {
    Bitmap bitmap(1, 1);
    Graphics g(&bitmap);
    struct Case { REAL size; Unit unit; REAL pixels; };
    // Points and inches convert at 96 to the inch: 12 pt is 12 * 96 / 72 = 16 pixels, 0.25 inch is
    // 24.
    const Case cases[] = {
        {16.875f, UnitPixel, 16.875f}, {18.75f, UnitPixel, 18.75f}, {12.0f, UnitPoint, 16.0f}, {0.25f, UnitInch, 24.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const Font font(L"微软雅黑", c.size, FontStyleRegular, c.unit);
        ASSERT_TRUE(font.IsAvailable());
        EXPECT_FLOAT_EQ(font.GetPixelSize(), c.pixels);
        // Ideographs are one em wide, so ten of them measure ten ems.
        RectF box;
        ASSERT_EQ(g.MeasureString(L"中中中中中中中中中中", 10, &font, PointF(0, 0), &box), Ok);
        // The tolerance is tight enough to catch rounding to whole pixels: 16.875 taken as 17
        // would measure 170 instead of 168.75.
        EXPECT_NEAR(box.Width, 10 * c.pixels, 0.6);
        // Noto Sans CJK's line is 1.448 em (no extra leading).
        EXPECT_NEAR(font.GetHeight(&g), 1.448 * c.pixels, 0.3);
        EXPECT_NEAR(box.Height, font.GetHeight(&g), 0.5);
    }
    EXPECT_FALSE(Font(L"微软雅黑", 0.0f, FontStyleRegular, UnitPixel).IsAvailable());
    EXPECT_FALSE(Font(L"微软雅黑", -3.0f, FontStyleRegular, UnitPixel).IsAvailable());
    EXPECT_FALSE(Font(L"微软雅黑", 1e6f, FontStyleRegular, UnitPixel).IsAvailable());   // a definition file's typo
}

TEST(FontSizes, GdiDescriptionsTurnIntoFontsAndBack) {
    LOGFONTW cell;
    cell.lfHeight = 21;   // positive: the cell height, as the tool tips ask
    const wchar_t face[] = L"微软雅黑";
    // std::end lies past the array's terminating zero, so the copied name is terminated too.
    std::copy(std::begin(face), std::end(face), cell.lfFaceName);
    HFONT font = CreateFontIndirect(&cell);
    const Font fromGdi(static_cast<HDC>(nullptr), font);
    ASSERT_TRUE(fromGdi.IsAvailable());
    // The em is smaller than the cell: 21 / 1.448 is about 14.5 pixels.
    EXPECT_NEAR(fromGdi.GetPixelSize(), 21.0 / 1.448, 0.1);
    EXPECT_NEAR(fromGdi.GetHeight(96.0f), 21.0, 0.1);   // the cell is the line: this font has no leading

    const Font bold(L"黑体", 17.0f, FontStyleBold | FontStyleUnderline, UnitPixel);
    LOGFONTW back;
    ASSERT_EQ(bold.GetLogFontW(nullptr, &back), Ok);
    // Negative means the em height. Written as +17 it would be read back as a cell, and the em
    // would shrink to about 11.7 pixels.
    EXPECT_EQ(back.lfHeight, -17);
    EXPECT_EQ(back.lfWeight, FW_BOLD);
    EXPECT_EQ(back.lfUnderline, 1);
    const Font again(static_cast<HDC>(nullptr), &back);
    EXPECT_FLOAT_EQ(again.GetPixelSize(), 17.0f);
    EXPECT_EQ(again.GetStyle(), FontStyleBold | FontStyleUnderline);
    DeleteObject(font);

    QFont qt(QStringLiteral("微软雅黑"));
    qt.setPixelSize(30);
    const Font fromQt(qt);
    EXPECT_TRUE(fromQt.IsAvailable());
    EXPECT_FLOAT_EQ(fromQt.GetPixelSize(), 30.0f);
}
