// The lyric window over the looping background video on a real X server, through the
// screenshot script: the demo's stand-in main window (1024 x 640 at 128, 80) hosts the
// placeholder music video, letterboxed, and its lyric window covers the lowest 208 pixels
// with two rows of a demo song on opaque black (the second row has its first line from
// the song's fifth second on).
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

int Brightest(QRgb pixel) { return std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)}); }

int BrightPixels(const QImage& image, const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) count += Brightest(image.pixel(x, y)) > 160 ? 1 : 0;
    return count;
}

}  // namespace

TEST(SingingViewScreenshot, ShowsTheLyricsOverTheLoopingVideo) {
    QTemporaryDir dir;
    const QString out = dir.path() + "/singing_view.png";
    QProcess script;
    // The picture is taken at a point of the song where both rows hold a line: the song's
    // clock runs at its own pace in any build, so the wait is not stretched.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("KARVO_SCREENSHOT_WAIT_SCALE", "1");
    script.setProcessEnvironment(environment);
    script.start(QStringLiteral(SINGING_SCREENSHOT_SCRIPT),
                 {"-o", out, "-w", "10", "--", QStringLiteral(SINGING_VIEW_DEMO), "--skin", QStringLiteral(SINGING_PROGRAM_DIR),
                  "--song", QStringLiteral(SINGING_DEMO_SONG), "--seconds", "60"});
    ASSERT_TRUE(script.waitForFinished(120000)) << "the script did not finish in two minutes";
    ASSERT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
    const QImage shot(out);
    ASSERT_FALSE(shot.isNull());

    // The video's picture in the middle of the host, its black bars beside it.
    EXPECT_GT(Brightest(shot.pixel(640, 300)), 24);
    EXPECT_EQ(Brightest(shot.pixel(150, 300)), 0);
    // The lyric window: opaque black between the letters, and both rows with lines.
    EXPECT_EQ(Brightest(shot.pixel(640, 530)), 0);
    EXPECT_GT(BrightPixels(shot, QRect(128, 577, 1024, 71)), 400) << "the upper row shows no line";
    EXPECT_GT(BrightPixels(shot, QRect(128, 648, 1024, 71)), 400) << "the lower row shows no line";
}
