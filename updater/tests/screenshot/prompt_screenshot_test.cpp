// The update prompt on a real X server through the screenshot script: centred, with its
// dark page, the band, and the accent button where they belong.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>

#include <cstdlib>

#include "karvo/testing/temp_folder.h"
#include "support/pixels.h"

using kvgdi::test::ColorNear;

TEST(PromptScreenshot, ThePromptStandsInTheMiddleOfTheScreenInTheSuitesLook) {
    const QString out = QStringLiteral(UPDATER_SCREENSHOT_OUT);
    const TempFolder folder;
    QProcess script;
    script.start(QStringLiteral(UPDATER_SCREENSHOT_SCRIPT),
                 {"-o", out, "-w", "4", "--", QStringLiteral(UPDATER_PROMPT_PREVIEW), "--seconds", "60", "--folder",
                  QString::fromStdString(folder.Path().string())});
    ASSERT_TRUE(script.waitForFinished(120000)) << "the script did not finish in two minutes";
    ASSERT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();

    const QImage shot(out);
    ASSERT_FALSE(shot.isNull());
    ASSERT_EQ(shot.size(), QSize(1280, 800));
    // The prompt is 360 x 325, centred: its top-left corner at (460, 237).
    const QPoint corner(460, 237);
    EXPECT_TRUE(ColorNear(shot, corner + QPoint(4, 4), qRgb(0x1B, 0x1D, 0x24)));            // the page's ground
    EXPECT_TRUE(ColorNear(shot, corner + QPoint(180, 226), qRgb(0xE6, 0x45, 0x7A)));        // the band's accent line
    EXPECT_TRUE(ColorNear(shot, corner + QPoint(127 + 8, 280 + 19), qRgb(0xE6, 0x45, 0x7A)));   // the button
    EXPECT_TRUE(ColorNear(shot, {20, 780}, qRgb(128, 128, 128)));                            // the bare screen
}
