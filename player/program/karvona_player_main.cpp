// KarvonaPlayer: started by the lobby with the member's session (see player/launch_params.h).
// It works in the folder of its own executable and lives while the lobby's window does.
#include <QApplication>

#include <unistd.h>

#include <string>
#include <vector>

#include "karvo/media/filter_graph.h"
#include "karvo/media/media_window_hooks.h"
#include "dialogs/dialog_parts.h"
#include "karvo/text_codec.h"
#include "kvwin/msgbox.h"
#include "player/karvona_player_app.h"
#include "player/launch_params.h"
#include "player/neighbours/neighbours.h"

namespace {

void PrepareQt() {
    // The windows are laid out in device pixels.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    // Placing, raising and keeping windows on top need X11; under Wayland that is XWayland.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
}

// The parts of the player that live beside the shell, as they land.
player::Neighbours RealNeighbours() {
    player::Neighbours parts;
    player::dialogs::AddDialogParts(parts);
    return parts;
}

}  // namespace

int main(int argc, char** argv) {
    // Taken before Qt reads the command line: the parameters are ours alone.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const std::string launchParams = player::ReadLaunchParams(arguments, STDIN_FILENO);

    PrepareQt();
    QApplication application(argc, argv);
    kvwin::SetApplicationTitle(L"KarvonaPlayer");
    karvo::media::RegisterMediaClasses();
    karvo::media::RegisterMediaWindowHooks();
    player::InstallNeighbours(RealNeighbours());

    CKarvonaPlayerApp app;
    app.SetCommandLine(karvo::Utf8ToWide(launchParams));
    app.InitInstance();
    return app.ExitInstance();
}
