// KarvoMobile, the lobby: signs a member in, shows the member panel, starts the player
// with the session and talks with it. It works in the folder of its own executable.
#include <QApplication>

#include <cstdio>

#include <kvwin/cross_process.h>

#include "lobby/lobby_app.h"

namespace {

void PrepareQt() {
    // The windows are laid out in device pixels.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    // Placing, raising and keeping windows on top need X11; under Wayland that is XWayland.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
}

}  // namespace

int main(int argc, char** argv) {
    // Trace lines go out as they are written, also into a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    PrepareQt();
    QApplication application(argc, argv);
    int exitCode = 0;
    {
        lobby::CKarvoMobileApp app;
        app.InitInstance();
        exitCode = app.ExitInstance();
    }
    kvwin::StopCrossProcessMessaging();
    return exitCode;
}
