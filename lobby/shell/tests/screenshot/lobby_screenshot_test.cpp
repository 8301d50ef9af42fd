// The lobby on a real X server through the screenshot script: the real program's login
// window (no services answer, so it waits for a member), and the member panel of a gold
// and of a plain member. The pictures stay in the build folder for people to look at.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>

#include <cstdlib>
#include <filesystem>

#include "karvo/audio/testing/pulse_daemon.h"
#include "karvo/testing/temp_folder.h"
#include "support/pixels.h"

namespace {

namespace fs = std::filesystem;
using kvgdi::test::ColorNear;

// Runs the program under the script and returns the picture it took, ten seconds after
// the start (a sanitizer build on a busy machine takes that long to show a window).
QImage Screenshot(const QString& out, const QStringList& program) {
    QProcess script;
    script.start(QStringLiteral(LOBBY_SCREENSHOT_SCRIPT), QStringList{"-o", out, "-w", "10", "--"} + program);
    EXPECT_TRUE(script.waitForFinished(120000)) << "the script did not finish in two minutes";
    EXPECT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
    return QImage(out);
}

class LobbyScreenshotTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_runtime = new TempFolder;
        fs::permissions(s_runtime->Path(), fs::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", s_runtime->Path().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", s_runtime->Path().c_str(), 1);
        ::setenv("KARVONA_AUDIO", "null", 1);
        s_sound = new karvo::audio::testing::PrivatePulseDaemon;
        ASSERT_TRUE(s_sound->Start()) << s_sound->Error();
    }
    static void TearDownTestSuite() {
        delete s_sound;
        delete s_runtime;
    }
    static TempFolder* s_runtime;
    static karvo::audio::testing::PrivatePulseDaemon* s_sound;
};

TempFolder* LobbyScreenshotTest::s_runtime = nullptr;
karvo::audio::testing::PrivatePulseDaemon* LobbyScreenshotTest::s_sound = nullptr;

TEST_F(LobbyScreenshotTest, TheLoginWindowWaitsForAMemberInTheMiddleOfTheScreen) {
    // The real program in a folder of its own, with nothing to sign in to.
    TempFolder folder;
    const fs::path programs = LOBBY_PROGRAM_FOLDER;
    fs::copy_file(programs / "KarvoMobile", folder.Path() / "KarvoMobile");
    for (const char* name : {"KarvoSkin.kvsk", "KarvoSkin.kvsk.sini", "KarvoVolCtrl.so", "Data/UIXML/ChsMain.xml",
                             "Data/UIXML/ImageResMain.xml", "Data/VolCtl_ocx.xml", "Data/headicon/Face2.png"}) {
        fs::create_directories((folder.Path() / name).parent_path());
        fs::create_symlink(programs / name, folder.Path() / name);
    }
    const QImage shot = Screenshot(QStringLiteral(LOBBY_SCREENSHOT_FOLDER "/lobby_login.png"),
                                   {QString::fromStdString((folder.Path() / "KarvoMobile").string())});
    ASSERT_EQ(shot.size(), QSize(1280, 800));
    // 382 x 599, centred: its corner at (449, 100).
    const QPoint corner(449, 100);
    EXPECT_TRUE(ColorNear(shot, corner + QPoint(100, 1), qRgb(0x2E, 0xC4, 0xD6), 10));   // the accent rule
    EXPECT_TRUE(ColorNear(shot, corner + QPoint(60, 370), qRgb(0x25, 0x2B, 0x36), 10));   // the account panel
    EXPECT_TRUE(ColorNear(shot, corner + QPoint(150, 205), qRgb(0xFF, 0xFF, 0xFF), 20)); // the account edit
    EXPECT_TRUE(ColorNear(shot, {20, 780}, qRgb(128, 128, 128)));   // the bare screen
}

TEST_F(LobbyScreenshotTest, AGoldAndAPlainMembersPanel) {
    for (const char* member : {"gold", "plain"}) {
        SCOPED_TRACE(member);
        const QString out = QStringLiteral(LOBBY_SCREENSHOT_FOLDER "/lobby_panel_") + member + ".png";
        const QImage shot = Screenshot(out, {QStringLiteral(LOBBY_PANEL_PREVIEW), "--skin", LOBBY_PROGRAM_FOLDER,
                                             "--member", member, "--seconds", "60"});
        ASSERT_EQ(shot.size(), QSize(1280, 800));
        const QPoint corner(465, 100);
        EXPECT_TRUE(ColorNear(shot, corner + QPoint(300, 60), qRgb(0x22, 0x28, 0x33), 16));   // the header
        EXPECT_TRUE(ColorNear(shot, corner + QPoint(330, 200), qRgb(0xEF, 0xF4, 0xF6), 12));  // the card
        EXPECT_TRUE(ColorNear(shot, corner + QPoint(330, 560), qRgb(0x0F, 0x12, 0x18), 16));  // the foot
        // The gold microphone, gold for a member and grey for another.
        const QRgb mic = shot.pixel(corner + QPoint(57, 206));
        if (std::string(member) == "gold") {
            EXPECT_GT(qRed(mic), qBlue(mic) + 80);
        } else {
            EXPECT_LT(std::abs(qRed(mic) - qBlue(mic)), 40);
        }
    }
}

}  // namespace
