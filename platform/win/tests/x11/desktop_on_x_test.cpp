// The desktop cases once more on a real X server (Xvfb): pop-up menus that grab the
// pointer, the file dialog, the display mode of a screen of known size and depth, and
// the tray, with a notification area (trayer) and real clicks (xdotool) and without.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

TEST(DesktopOnX, TheDesktopCasesPassOnARealDisplayServer) {
    for (const char* tool : {"xvfb-run", "trayer", "xdotool"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) GTEST_FAIL() << tool << " is missing (run scripts/setup.sh)";
    }
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    // Inside the X session: the cases without a notification area, then with one; only
    // the processes started here are stopped.
    const QString session = QStringLiteral(
        "set -u\n"
        "export QT_QPA_PLATFORM=xcb KVWIN_EXPECT_SCREEN=1280x800x24\n"
        "\"$1\" --gtest_brief=1 || exit 1\n"
        "trayer --edge top --align right --widthtype pixel --width 100 --height 32 --expand false & tray=$!\n"
        "sleep 1\n"
        "KVWIN_TRAY_HOST=1 \"$1\" --gtest_brief=1 --gtest_filter='TrayTest.*'; status=$?\n"
        "kill $tray; wait $tray 2>/dev/null\n"
        "exit $status\n");
    run.start(QStringLiteral("xvfb-run"), {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x800x24 -nolisten tcp"),
                                           QStringLiteral("bash"), QStringLiteral("-c"), session, QStringLiteral("desktop"),
                                           QStringLiteral(KVWIN_DESKTOP_TESTS)});
    ASSERT_TRUE(run.waitForFinished(240000)) << "the cases did not finish in four minutes";
    // The inner cases' own "skipped" marks would make the test runner count a failure
    // here as a skip.
    const QByteArray output = run.readAll().replace("[  SKIPPED ]", "(skipped)");
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
}
