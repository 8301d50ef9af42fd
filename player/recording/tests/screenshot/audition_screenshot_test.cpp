// The audition over the main dialog on a real X server, through the screenshot script:
// its sliders and texts, and its preview playing the recording's video with the lyric
// blend module's title and rows drawn in. The picture stays in the build folder.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Pixels of the area close to the colour in every channel.
int Near(const QImage& image, const QRect& area, QRgb colour, int tolerance) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            count += std::abs(qRed(pixel) - qRed(colour)) <= tolerance && std::abs(qGreen(pixel) - qGreen(colour)) <= tolerance &&
                     std::abs(qBlue(pixel) - qBlue(colour)) <= tolerance;
        }
    return count;
}

}  // namespace

TEST(AuditionScreenshot, ShowsTheSlidersAndThePreviewWithItsLyrics) {
    QTemporaryDir dir;
    const QString clip = dir.path() + "/take.wmv";
    // A red picture: the preview's area is found by it, and the white lyrics stand out.
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "color=c=0xC02020:size=640x480:rate=20:duration=20",
                            "-c:v", "wmv2", "-b:v", "1M", "-f", "asf", clip});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000));
    ASSERT_EQ(ffmpeg.exitCode(), 0);
    QProcess script;
    script.start(QStringLiteral(RECORDING_SCREENSHOT_SCRIPT),
                 {"-o", QStringLiteral(RECORDING_SCREENSHOT_OUT), "-w", "6", "--", QStringLiteral(RECORDING_AUDITION_DEMO),
                  "--skin", QStringLiteral(RECORDING_SKIN_DIR), "--video", clip, "--seconds", "60"});
    ASSERT_TRUE(script.waitForFinished(120000)) << "the script did not finish in two minutes";
    ASSERT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
    const QImage shot(QStringLiteral(RECORDING_SCREENSHOT_OUT));
    ASSERT_FALSE(shot.isNull());

    // The preview: a large red area, with light lyric ink inside it.
    QRect red;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2)
            if (Near(shot, QRect(x, y, 1, 1), qRgb(0xC0, 0x20, 0x20), 40) == 1) red |= QRect(x, y, 1, 1);
    EXPECT_GT(red.width(), 200) << "no preview";
    EXPECT_GT(red.height(), 150) << "no preview";
    EXPECT_GT(Near(shot, red, qRgb(255, 255, 255), 60), 200) << "no lyrics in the preview";
}
