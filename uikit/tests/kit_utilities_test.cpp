/*
 * Checks the kit's free functions for nine-part drawing, splitting text, loading pictures and
 * finding program paths. Drawing is judged by pixels: a small picture with a known colour in each
 * part is drawn to a bitmap, which is read back once its Graphics has gone. The tests share no
 * state, and the loading test keeps its files in a temporary folder.
 */
#include "uikit/kit_utilities.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>

#include "kvgdi/graphics.h"
#include "support/kit_fixtures.h"
#include "support/pixels.h"
#include "support/temp_dir.h"

namespace {

using kvgdi::test::AreaIs;

// A 7 x 7 picture with 2-pixel corners: each of the nine parts has its own colour, and the
// column and row that the strips leave out (index 4) are black, so a sample from them shows.
std::unique_ptr<kvgdi::Bitmap> NinePartPicture() {
    const QRgb kParts[3][3] = {{0xFFFF0000, 0xFF00FF00, 0xFF0000FF},
                               {0xFFFFFF00, 0xFFFF00FF, 0xFF00FFFF},
                               {0xFFFFFFFF, 0xFF808080, 0xFFFF8000}};
    // Splits 0 to 6 into corner (0, 1), middle (2 to 4) and corner (5, 6), for columns and rows
    // alike, so x = 5, y = 3 takes kParts[1][2].
    auto band = [](int i) { return i < 2 ? 0 : i < 5 ? 1 : 2; };
    auto picture = std::make_unique<kvgdi::Bitmap>(7, 7);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 7; ++x) {
            // In the middle part only (4, 4) is black; its other pixels in row 4 and column 4 keep
            // the part's colour.
            const QRgb color = (x == 4 && band(y) != 1) || (y == 4 && band(x) != 1) || (x == 4 && y == 4)
                                   ? 0xFF000000
                                   : kParts[band(y)][band(x)];
            picture->SetPixel(x, y, kvgdi::Color(color));
        }
    }
    return picture;
}

TEST(DrawImageNinePatch, KeepsTheCornersAndStretchesTheStripsOnePixelShortOfTheCorners) {
    std::unique_ptr<kvgdi::Bitmap> picture = NinePartPicture();
    kvgdi::Bitmap target(30, 24);
    {
        kvgdi::Graphics graphics(&target);
        // With 2-pixel corners the right ones start at 3 + 20 - 2 = 21 and the lower ones at 2 +
        // 16 - 2 = 16, which leaves strips 16 long across and 12 long down.
        EXPECT_EQ(DrawImageNinePatch(picture.get(), &graphics, 2, 2, 3, 2, 20, 16), 0);
    }
    const QImage& image = target.GetQImage();
    EXPECT_TRUE(AreaIs(image, QRect(3, 2, 2, 2), 0xFFFF0000));     // corners at their own size
    EXPECT_TRUE(AreaIs(image, QRect(21, 2, 2, 2), 0xFF0000FF));
    EXPECT_TRUE(AreaIs(image, QRect(3, 16, 2, 2), 0xFFFFFFFF));
    EXPECT_TRUE(AreaIs(image, QRect(21, 16, 2, 2), 0xFFFF8000));
    EXPECT_TRUE(AreaIs(image, QRect(5, 2, 16, 2), 0xFF00FF00));    // edges along their length
    EXPECT_TRUE(AreaIs(image, QRect(5, 16, 16, 2), 0xFF808080));
    EXPECT_TRUE(AreaIs(image, QRect(3, 4, 2, 12), 0xFFFFFF00));
    EXPECT_TRUE(AreaIs(image, QRect(21, 4, 2, 12), 0xFF00FFFF));
    EXPECT_TRUE(AreaIs(image, QRect(5, 4, 16, 12), 0xFFFF00FF));   // the middle both ways
    EXPECT_TRUE(AreaIs(image, QRect(0, 0, 30, 2), 0));             // nothing outside
    EXPECT_TRUE(AreaIs(image, QRect(23, 0, 7, 24), 0));

    kvgdi::Bitmap corners(10, 10);
    {
        kvgdi::Graphics graphics(&corners);
        DrawImageNinePatch(picture.get(), &graphics, 2, 2, 1, 1, 4, 4);
        // A null picture gives the same 0 as a drawn one. The ink count of 16, four corners of 4
        // pixels, is what shows that it drew nothing.
        EXPECT_EQ(DrawImageNinePatch(nullptr, &graphics, 2, 2, 0, 0, 10, 10), 0);
    }
    const QImage& small = corners.GetQImage();   // two corners wide and high: the corners only
    EXPECT_TRUE(AreaIs(small, QRect(1, 1, 2, 2), 0xFFFF0000));
    EXPECT_TRUE(AreaIs(small, QRect(3, 1, 2, 2), 0xFF0000FF));
    EXPECT_TRUE(AreaIs(small, QRect(1, 3, 2, 2), 0xFFFFFFFF));
    EXPECT_TRUE(AreaIs(small, QRect(3, 3, 2, 2), 0xFFFF8000));
    EXPECT_EQ(kvgdi::test::InkCount(small, small.rect()), 16);
}

TEST(SplitString, KeepsEmptyPartsBetweenSeparatorsButNotAnEmptyLastOne) {
    struct Case {
        const wchar_t* text;
        std::vector<std::wstring> parts;
    };
    const Case cases[] = {
        {L"a,,b,", {L"a", L"", L"b"}}, {L"abc", {L"abc"}}, {L"", {}},          {L",", {L""}},
        {L",a", {L"", L"a"}},          {L"a,b", {L"a", L"b"}}, {L",,", {L"", L""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        // The entry already there must survive, because SplitString appends to the vector and does
        // not clear it.
        std::vector<std::wstring> parts{L"kept"};
        SplitString(L',', c.text, parts);
        std::vector<std::wstring> expected{L"kept"};
        expected.insert(expected.end(), c.parts.begin(), c.parts.end());
        EXPECT_EQ(parts, expected);
    }
}

TEST(LoadImageFile, FillsOnlyAnEmptySlotFromAFileThatDecodes) {
    kvgdi::test::TempDir folder;
    uikit::test::WriteFile(folder.Path("a.png"), uikit::test::PictureBytes({3, 2}, Qt::red));
    uikit::test::WriteFile(folder.Path("bad.png"), "not a picture");
    std::unique_ptr<kvgdi::Bitmap> slot;
    // A failed load returns 0 and leaves the slot null, so the same slot can be tried again.
    EXPECT_EQ(LoadImageFile(folder.Path("missing.png"), slot), 0);
    EXPECT_EQ(LoadImageFile(folder.Path("bad.png"), slot), 0);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(LoadImageFile(folder.Path("a.png"), slot), 1);
    ASSERT_NE(slot, nullptr);
    kvgdi::Bitmap* first = slot.get();
    EXPECT_EQ(LoadImageFile(folder.Path("a.png"), slot), 0);   // filled already
    EXPECT_EQ(slot.get(), first);
}

TEST(ProgramPath, JoinsTheProgramFolderWithABackslashPath) {
    char exe[PATH_MAX] = {};
    // readlink adds no terminator, so the zeroed buffer and the size less one keep the string
    // ended. A failure gives -1 and stops the test.
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof(exe) - 1), 0);
    // The last part is dropped without a closing slash: /opt/kit/test gives /opt/kit.
    std::wstring folder = QString::fromLocal8Bit(exe).section('/', 0, -2).toStdWString();
    EXPECT_EQ(GetExeFolder(), folder);
    // Backslashes become slashes, and a separator is put in where the path does not begin with
    // one.
    EXPECT_EQ(ProgramPath(L"\\Data\\UIXML\\"), folder + L"/Data/UIXML/");
    EXPECT_EQ(ProgramPath(L"KarvoSkin.kvsk"), folder + L"/KarvoSkin.kvsk");
    int version = 0;
    EXPECT_EQ(GetOsMajorVersion(version), 1);
    EXPECT_EQ(version, 6);
}

}  // namespace
