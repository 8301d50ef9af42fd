/*
 * Checks the life of a WinBitmapDC: empty at first, created once, and free to be created again
 * after Destroy. A failed Create throws and leaves an existing image as it was, or the object
 * empty if there was none.
 */
#include "uikit/win_bitmap_dc.h"

#include <gtest/gtest.h>

namespace {

TEST(WinBitmapDC, CreatesOnceAndThrowsAlreadyCreatedCatchableAsEveryBase) {
    WinBitmapDC image;
    EXPECT_FALSE(image.IsValid());
    EXPECT_EQ(image.GetImage(), nullptr);
    image.Create(nullptr, 40, 30);
    ASSERT_TRUE(image.IsValid());
    ASSERT_NE(image.GetImage(), nullptr);
    EXPECT_EQ(image.GetImage()->size(), QSize(40, 30));
    EXPECT_NE(image.GetDC(), nullptr);
    EXPECT_THROW(image.Create(nullptr, 1, 1), WinBitmapDCExceptions::AlreadyCreated);
    EXPECT_THROW(image.Create(nullptr, 1, 1), WinBitmapDCException);
    // Caught through the root class this time, which shows that the message can be read without
    // knowing the concrete type.
    try {
        image.Create(nullptr, 1, 1);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.GetErrorMessage(), L"Error has occured.");
    }
    EXPECT_EQ(image.GetImage()->size(), QSize(40, 30));   // the first image stays
}

TEST(WinBitmapDC, ReportsAnImageThatCannotBeMadeAndKeepsNothing) {
    WinBitmapDC image;
    try {
        image.Create(nullptr, -5, 10);
        FAIL() << "no exception";
    } catch (const WinBitmapDCExceptions::AlreadyCreated&) {
        FAIL() << "not an image made twice";
    } catch (const WinBitmapDCException& e) {
        EXPECT_STREQ(e.GetErrorMessage(), L"Error has occured.");
    }
    EXPECT_FALSE(image.IsValid());
    image.Destroy();   // nothing made: harmless, also twice
    image.Destroy();
    image.Create(nullptr, 2, 2);
    image.Destroy();
    EXPECT_FALSE(image.IsValid());
    image.Create(nullptr, 3, 3);   // made again after Destroy
    EXPECT_TRUE(image.IsValid());
}

}  // namespace
