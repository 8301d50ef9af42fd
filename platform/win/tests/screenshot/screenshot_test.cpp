// The screenshot script on a real X server with the window layer's layered windows: the
// translucent window a drawing thread presents blends with the window behind it (the
// compositing manager is at work), the colour-keyed overlay shows the backdrop through its
// key colour and its edit over it, and the picture is not black.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

namespace {

::testing::AssertionResult Near(const QImage& image, QPoint at, QRgb expected, int tolerance = 4) {
    const QRgb seen = image.pixel(at);
    const bool near = std::abs(qRed(seen) - qRed(expected)) <= tolerance &&
                      std::abs(qGreen(seen) - qGreen(expected)) <= tolerance &&
                      std::abs(qBlue(seen) - qBlue(expected)) <= tolerance;
    if (near) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at (" << at.x() << ", " << at.y() << ") the screen shows " << qRed(seen)
                                         << "," << qGreen(seen) << "," << qBlue(seen) << ", not " << qRed(expected) << ","
                                         << qGreen(expected) << "," << qBlue(expected);
}

}  // namespace

TEST(Screenshot, LayeredWindowsBlendOverTheWindowBehindThem) {
    QTemporaryDir dir;
    const QString out = dir.path() + "/screen.png";
    QProcess script;
    script.start(QStringLiteral(KVWIN_SCREENSHOT_SCRIPT),
                 {"-o", out, "-w", "3", "--", QStringLiteral(KVWIN_LAYERED_WINDOW), "--seconds", "60"});
    ASSERT_TRUE(script.waitForFinished(120000)) << "the script did not finish in two minutes";
    ASSERT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();

    const QImage shot(out);
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), QSize(1280, 800));

    // The windows of the test program: a blue backdrop at (100, 100, 400, 300); the
    // translucent window at (300, 200, 400, 300): a clear band on top, half-transparent red,
    // an opaque red band at the bottom; the overlay at (120, 130, 200, 63): magenta keyed
    // out, a white edit in its bottom 20 rows. The compositing manager paints the bare
    // screen grey.
    EXPECT_TRUE(Near(shot, {900, 700}, qRgb(128, 128, 128)));  // nothing there
    EXPECT_TRUE(Near(shot, {150, 250}, qRgb(0, 0, 255)));      // the backdrop alone
    EXPECT_TRUE(Near(shot, {320, 220}, qRgb(0, 0, 255)));      // seen through the clear band
    EXPECT_TRUE(Near(shot, {320, 360}, qRgb(128, 0, 127)));    // half red over blue: blended
    EXPECT_TRUE(Near(shot, {680, 360}, qRgb(192, 64, 64)));    // half red over the bare screen
    EXPECT_TRUE(Near(shot, {320, 480}, qRgb(255, 0, 0)));      // the opaque band
    EXPECT_TRUE(Near(shot, {200, 150}, qRgb(0, 0, 255)));      // the backdrop through the key colour
    EXPECT_TRUE(Near(shot, {300, 183}, qRgb(255, 255, 255)));  // the edit, right of its text
}
