// The kit's sample window on a real X server through the screenshot script: the main
// dialog's background, the gallery page placed in the content band, its header rule, the
// focused button's over look and the slider's fill, in the skin's own colours.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

namespace {

::testing::AssertionResult Near(const QImage& image, QPoint at, QRgb expected, int tolerance = 12) {
    const QRgb seen = image.pixel(at);
    if (std::abs(qRed(seen) - qRed(expected)) <= tolerance && std::abs(qGreen(seen) - qGreen(expected)) <= tolerance &&
        std::abs(qBlue(seen) - qBlue(expected)) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "at (" << at.x() << ", " << at.y() << ") the screen shows " << qRed(seen) << ","
                                         << qGreen(seen) << "," << qBlue(seen) << ", not " << qRed(expected) << ","
                                         << qGreen(expected) << "," << qBlue(expected);
}

}  // namespace

TEST(GalleryScreenshot, ShowsTheGalleryPageInTheSkinsColours) {
    QTemporaryDir dir;
    const QString out = dir.path() + "/gallery.png";
    QProcess script;
    script.start(QStringLiteral(UIKIT_SCREENSHOT_SCRIPT),
                 {"-o", out, "-w", "4", "--", QStringLiteral(UIKIT_GALLERY_DEMO), "--skin", QStringLiteral(UIKIT_SKIN_DIR),
                  "--seconds", "60"});
    ASSERT_TRUE(script.waitForFinished(120000)) << "the script did not finish in two minutes";
    ASSERT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
    const QImage shot(out);
    ASSERT_FALSE(shot.isNull());

    // The main dialog covers 800 x 600 of the 1280 x 800 screen; the page, 800 x 450, sits
    // at (0, 100): centred in the main dialog's client area, 100 pixels down.
    EXPECT_TRUE(Near(shot, {1150, 780}, qRgb(128, 128, 128)));   // the bare screen
    EXPECT_TRUE(Near(shot, {60, 580}, qRgb(12, 15, 20), 20));     // the main background's dark foot
    EXPECT_TRUE(Near(shot, {388, 151}, qRgb(0x2E, 0xC4, 0xD6)));  // the page header's accent rule
    EXPECT_TRUE(Near(shot, {388, 520}, qRgb(23, 27, 34)));        // the page body
    EXPECT_TRUE(Near(shot, {48, 240}, qRgb(45, 52, 65)));         // a button at rest
    EXPECT_TRUE(Near(shot, {228, 240}, qRgb(0x1B, 0x5E, 0x68), 20));   // the focused button: over
    EXPECT_TRUE(Near(shot, {188, 460}, qRgb(57, 188, 204), 20));  // the slider's fill
}
