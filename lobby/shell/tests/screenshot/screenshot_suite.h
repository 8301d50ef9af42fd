// What the lobby's screenshot tests share: the script run on a program, and a suite with a
// private runtime folder and sound server (one card each way) for the programs it starts.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "karvo/audio/testing/pulse_daemon.h"
#include "karvo/testing/temp_folder.h"

// Runs the program under the screenshot script and returns the picture it took ten seconds
// after the start (a sanitizer build on a busy machine takes that long to show a window).
inline QImage RunScreenshotScript(const QString& script, const QString& out, const QStringList& program) {
    QProcess run;
    run.start(script, QStringList{"-o", out, "-w", "10", "--"} + program);
    EXPECT_TRUE(run.waitForFinished(120000)) << "the script did not finish in two minutes";
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    return QImage(out);
}

class LobbyScreenshotSuite : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_runtime = std::make_unique<TempFolder>();
        std::filesystem::permissions(s_runtime->Path(), std::filesystem::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", s_runtime->Path().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", s_runtime->Path().c_str(), 1);
        ::setenv("KARVONA_AUDIO", "null", 1);
        s_sound = std::make_unique<karvo::audio::testing::PrivatePulseDaemon>();
        ASSERT_TRUE(s_sound->Start(karvo::audio::testing::PrivatePulseDaemon::OneCardEachWay())) << s_sound->Error();
    }
    static void TearDownTestSuite() {
        s_sound.reset();
        s_runtime.reset();
    }
    static inline std::unique_ptr<TempFolder> s_runtime;
    static inline std::unique_ptr<karvo::audio::testing::PrivatePulseDaemon> s_sound;
};
