/*
 * Loads the updater's pictures by resource id, paints the button strip into an off-screen image
 * and compares sizes, failure texts and single pixels with fixed values. The strip holds four
 * button states side by side, and the last test ties a button's flags to the slice numbers that
 * the drawing test uses.
 */
#include "ui/picture.h"

#include <gtest/gtest.h>

#include "support/pixels.h"
#include "ui/qpl_bmp.h"
#include "ui/updater_look.h"
#include "ui/updater_resources.h"

namespace {

using updater::CQplBmp;
using updater::ZPicture;

TEST(ZPicture, DecodesEveryPictureOfTheProgramAtItsSize) {
    struct Case {
        int id;
        int width;
        int height;
    };
    const Case cases[] = {
        {updater::kIconResource, 64, 64},
        {updater::kInstallBandResource, 360, 100},
        {updater::kUpdateButtonResource, 424, 35},
        {updater::kPromptBandResource, 360, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ZPicture picture;
        ASSERT_TRUE(picture.LoadFromResource(c.id));
        EXPECT_EQ(picture.Width(), c.width);
        EXPECT_EQ(picture.Height(), c.height);
        EXPECT_EQ(picture.DataSize(), updater::FindUpdaterResource(c.id).size());
    }
}

TEST(ZPicture, SaysWhatFailed) {
    ZPicture missing;
    EXPECT_FALSE(missing.LoadFromResource(999));
    EXPECT_EQ(missing.FailureText(), L"FindResource() Failed\t");
    ZPicture notAPicture;
    // This id exists, as it names the prompt's HTML page, so the lookup succeeds and it is the
    // decoding that fails.
    EXPECT_FALSE(notAPicture.LoadFromResource(updater::kPromptPageResource));
    EXPECT_EQ(notAPicture.FailureText(), L"IPicture interface is not supported\t");
    EXPECT_FALSE(notAPicture.Loaded());
}

TEST(CQplBmp, DrawsOneSliceWithWhiteLeftTransparent) {
    CQplBmp strip;
    ASSERT_TRUE(strip.SetBitmap(updater::kUpdateButtonResource));
    // The strip is 424 pixels wide, and four slices share it: 424 / 4 = 106.
    ASSERT_EQ(strip.SliceWidth(), 106);
    const QRgb ground = 0xFF102030;

    struct Case {
        int slice;
        kvgdi::ARGB middleNear;   // a pixel left of the text, inside the button
    };
    const Case cases[] = {{0, updater::kAccentColour},
                          {1, karvo::palette::kAccentLight},
                          {2, karvo::palette::kAccentDeep},
                          {3, karvo::palette::kDisabledFace}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slice);
        // Drawn at (5, 2), the 106 by 35 slice covers x 5 to 110 and y 2 to 36, so columns 4 and
        // 112 lie just outside it.
        QImage image(120, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(ground);
        {
            // The inner scope ends the graphics object before the image is read.
            kvgdi::Graphics graphics(&image);
            ASSERT_TRUE(strip.Draw(graphics, c.slice, 5, 2, 0xFFFFFF));
        }
        EXPECT_EQ(kvgdi::test::Stored(image, 5, 2), ground) << "the white corner shows the ground";
        EXPECT_EQ(kvgdi::test::Stored(image, 4, 20), ground) << "nothing left of the slice";
        EXPECT_EQ(kvgdi::test::Stored(image, 8, 19), c.middleNear);
        EXPECT_EQ(kvgdi::test::Stored(image, 112, 20), ground) << "nothing of the next slice";
        // The face, its text included, has no pixel of the transparent colour.
        int holes = 0;
        // The outermost ring of the slice is left out, because its corners are transparent.
        for (int y = 3; y < 36; ++y)
            for (int x = 6; x < 110; ++x) holes += kvgdi::test::Stored(image, x, y) == ground;
        EXPECT_EQ(holes, 0);
    }
}

TEST(ButtonSlice, ShowsDisabledBeforePressedBeforeOver) {
    struct Case {
        bool disabled, pressed, over;
        int slice;
    };
    // Pressed gives slice 2 with or without over, and disabled gives slice 3 whatever the other
    // two flags say.
    const Case cases[] = {
        {false, false, false, 0}, {false, false, true, 1}, {false, true, true, 2}, {false, true, false, 2},
        {true, true, true, 3},    {true, false, false, 3},
    };
    for (const Case& c : cases) EXPECT_EQ(updater::ButtonSlice(c.disabled, c.pressed, c.over), c.slice);
}

}  // namespace
