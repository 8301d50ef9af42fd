// The main menu over the main dialog with a tip, on a real X server through the screenshot
// script: the menu's header rule and items in the skin's colours, the tip's white text in
// its red outline below the menu.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>

#include <functional>

namespace {

int Count(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& wanted) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) count += wanted(image.pixel(x, y)) ? 1 : 0;
    return count;
}

bool Near(QRgb seen, QRgb expected, int tolerance) {
    return std::abs(qRed(seen) - qRed(expected)) <= tolerance && std::abs(qGreen(seen) - qGreen(expected)) <= tolerance &&
           std::abs(qBlue(seen) - qBlue(expected)) <= tolerance;
}

}  // namespace

TEST(MenuScreenshot, ShowsTheMainMenuOverTheMainDialogWithATip) {
    const QString out = QStringLiteral(PLAYER_SCREENSHOT_OUT);
    QProcess script;
    script.start(QStringLiteral(PLAYER_SCREENSHOT_SCRIPT),
                 {"-o", out, "-w", "4", "--", QStringLiteral(PLAYER_MENU_DEMO), "--skin", QStringLiteral(PLAYER_SKIN_DIR),
                  "--seconds", "60"});
    ASSERT_TRUE(script.waitForFinished(120000)) << "the script did not finish in two minutes";
    ASSERT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
    const QImage shot(out);
    ASSERT_FALSE(shot.isNull());

    // The main dialog's client area is 800 x 600 at (240, 100) of the 1280 x 800 screen;
    // the menu, 320 pixels wide, is centred in it 23 pixels down, its header rule 43
    // pixels lower; the tip stands 400 pixels down, its text centred on x = 640.
    auto accent = [](QRgb pixel) { return Near(pixel, qRgb(0x2E, 0xC4, 0xD6), 16); };
    EXPECT_GT(Count(shot, QRect(500, 164, 280, 5), accent), 500) << "the menu's header rule";
    EXPECT_TRUE(Near(shot.pixel(785, 300), qRgb(0x1C, 0x21, 0x2A), 16)) << "the menu's panel beside its items";
    EXPECT_TRUE(Near(shot.pixel(700, 262), qRgb(0x29, 0x30, 0x3C), 16)) << "an item at rest";
    auto red = [](QRgb pixel) { return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60; };
    auto white = [](QRgb pixel) { return qRed(pixel) > 220 && qGreen(pixel) > 235 && qBlue(pixel) > 235; };
    const QRect tip(560, 505, 160, 50);
    EXPECT_GT(Count(shot, tip, red), 200) << "the tip's outline";
    EXPECT_GT(Count(shot, tip, white), 100) << "the tip's text";
    EXPECT_EQ(Count(shot, QRect(240, 480, 800, 20), white), 0) << "nothing between the menu and the tip";
}
