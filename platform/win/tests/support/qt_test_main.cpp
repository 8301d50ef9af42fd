// The main of GoogleTest programs whose cases need a QApplication (widgets, event loops).
// They run offscreen unless QT_QPA_PLATFORM names another platform; the build also runs
// them (to list their cases) where no display exists.
#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

QtMessageHandler g_defaultHandler = nullptr;

// The offscreen platform says so every time a window is raised; that is not news.
void FilterPlatformNotices(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support"))) return;
    if (g_defaultHandler) g_defaultHandler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    g_defaultHandler = qInstallMessageHandler(&FilterPlatformNotices);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
