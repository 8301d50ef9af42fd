// The score window and the tuning console on a real X server with the suite's skin,
// through the screenshot script. The pictures stay in the build folder
// (score_window_screenshot.png, tuning_console_screenshot.png) for a person to look at.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>

#include <algorithm>

namespace {

// The stand-in main window's client area on the 1280 x 800 screen.
constexpr int kLeft = 240;
constexpr int kTop = 100;

QImage Shoot(const char* window, const char* out, int waitSeconds) {
    QProcess script;
    script.start(QStringLiteral(SINGING_SCREENSHOT_SCRIPT),
                 {"-o", out, "-w", QString::number(waitSeconds), "--", QStringLiteral(SCORE_WINDOWS_DEMO), "--skin",
                  QStringLiteral(SINGING_PROGRAM_DIR), "--window", window, "--song", QStringLiteral(SINGING_DEMO_SONG),
                  "--seconds", "60"});
    EXPECT_TRUE(script.waitForFinished(120000)) << "the script did not finish in two minutes";
    EXPECT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
    return QImage(out);
}

// Pixels close to the colour in the area.
int Near(const QImage& image, const QRect& area, QRgb color, int reach = 40) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (std::abs(qRed(pixel) - qRed(color)) < reach && std::abs(qGreen(pixel) - qGreen(color)) < reach &&
                std::abs(qBlue(pixel) - qBlue(color)) < reach)
                ++count;
        }
    }
    return count;
}

TEST(ScoreWindowsScreenshot, TheScoreWindowShowsItsRowsTheMoonAndTheCurve) {
    // Five rows at 1.1 s each, then the score movie: every row is out after 7 s.
    const QImage shot = Shoot("score", SCORE_WINDOW_SCREENSHOT, 8);
    ASSERT_FALSE(shot.isNull());
    // The total's yellow value beside its label, in the score panel.
    EXPECT_GT(Near(shot, QRect(kLeft + 200, kTop + 140, 300, 40), qRgb(255, 255, 0)), 30) << "no total";
    // 86: the moon, 160 pixels right of the grade row's label.
    EXPECT_GT(Near(shot, QRect(kLeft + 360, kTop + 100, 48, 40), qRgb(0xB0, 0xE8, 0xEE), 60), 50) << "no moon";
    // The curve: the melody's orange and the singer's yellow in its window.
    const QRect curve(kLeft + 80, kTop + 330, 480, 150);
    EXPECT_GT(Near(shot, curve, qRgb(0xFF, 0x78, 0x00)), 100) << "no melody curve";
    EXPECT_GT(Near(shot, curve, qRgb(0x00, 0xCA, 0xD7)), 50) << "no volume curve";
}

TEST(ScoreWindowsScreenshot, TheConsoleShowsItsBarsAndRoomModes) {
    const QImage shot = Shoot("console", TUNING_CONSOLE_SCREENSHOT, 4);
    ASSERT_FALSE(shot.isNull());
    // The page sits in the client band at its definition's top (320 x 0.625).
    const int left = kLeft + (800 - 640) / 2;
    const int top = kTop + 200;
    // Bars filled from the bottom in the accent colour, the first one focused.
    EXPECT_GT(Near(shot, QRect(left + 34, top + 84, 200, 153), qRgb(0x2E, 0xC4, 0xD6), 70), 300) << "no bars";
    // The chosen room mode's mark and text in the focus colour.
    EXPECT_GT(Near(shot, QRect(left + 500, top + 75, 92, 41), qRgb(0x93, 0xFF, 0xFF), 50), 10) << "no room mode";
}

}  // namespace
