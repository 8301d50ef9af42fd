// The desktop cases once more on a real X server (Xvfb): pop-up menus that grab the
// pointer, the file dialog, the tray on a desktop without a notification area, and the
// display mode of a screen of known size and depth.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

TEST(DesktopOnX, TheDesktopCasesPassOnARealDisplayServer) {
    if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty()) GTEST_FAIL() << "xvfb-run is missing (run scripts/setup.sh)";
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QStringLiteral("xvfb-run"), {QStringLiteral("-a"), QStringLiteral("-s"),
                                           QStringLiteral("-screen 0 1280x800x24 -nolisten tcp"), QStringLiteral("env"),
                                           QStringLiteral("QT_QPA_PLATFORM=xcb"), QStringLiteral("KVWIN_EXPECT_SCREEN=1280x800x24"),
                                           QStringLiteral(KVWIN_DESKTOP_TESTS), QStringLiteral("--gtest_brief=1")});
    ASSERT_TRUE(run.waitForFinished(240000)) << "the cases did not finish in four minutes";
    const QByteArray output = run.readAll();
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
}
