// The player started by a stand-in of the lobby on a real X server, through the
// screenshot script: its main dialog centred on the screen in the suite's look.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdlib>
#include <filesystem>

#include "karvo/audio/testing/pulse_daemon.h"
#include "karvo/testing/temp_folder.h"

namespace {

::testing::AssertionResult Near(const QImage& image, QPoint at, QRgb expected, int tolerance = 10) {
    const QRgb seen = image.pixel(at);
    if (std::abs(qRed(seen) - qRed(expected)) <= tolerance && std::abs(qGreen(seen) - qGreen(expected)) <= tolerance &&
        std::abs(qBlue(seen) - qBlue(expected)) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at (" << at.x() << ", " << at.y() << ") the screen shows " << qRed(seen)
                                         << "," << qGreen(seen) << "," << qBlue(seen);
}

}  // namespace

TEST(PlayerScreenshot, TheMainDialogStandsInTheMiddleOfTheScreen) {
    // The player works in a copy of the program folder, with a runtime folder and a sound
    // server of its own.
    const TempFolder folder;
    const std::filesystem::path program = folder.Path() / "player";
    std::filesystem::copy(PLAYER_PROGRAM_FOLDER, program, std::filesystem::copy_options::recursive);
    const std::filesystem::path runtime = folder.Path() / "runtime";
    std::filesystem::create_directory(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    karvo::audio::testing::PrivatePulseDaemon daemon;
    ASSERT_TRUE(daemon.Start()) << daemon.Error();

    const QString out = QStringLiteral(PLAYER_SCREENSHOT_OUT);
    QProcess script;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.string()));
    environment.insert("PULSE_SERVER", QString::fromStdString(daemon.ServerAddress()));
    script.setProcessEnvironment(environment);
    script.start(QStringLiteral(PLAYER_SCREENSHOT_SCRIPT),
                 {"-o", out, "-w", "5", "--", QStringLiteral(PLAYER_LOBBY_STAND_IN), "--seconds", "60", "--player",
                  QString::fromStdString((program / "KarvonaPlayer").string())});
    ASSERT_TRUE(script.waitForFinished(120000)) << "the script did not finish in two minutes";
    ASSERT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();

    const QImage shot(out);
    ASSERT_FALSE(shot.isNull());
    ASSERT_EQ(shot.size(), QSize(1280, 800));
    // The 800 x 600 dialog at (240, 100): the accent line along its top, the slate below.
    EXPECT_TRUE(Near(shot, {640, 101}, qRgb(0x2E, 0xC4, 0xD6), 40));
    EXPECT_TRUE(Near(shot, {1000, 650}, qRgb(0x0E, 0x11, 0x16), 12));
    EXPECT_TRUE(Near(shot, {20, 780}, qRgb(128, 128, 128)));   // the bare screen
}
