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
#include "player/login_windows_impl.h"
#include "player/neighbours/neighbours.h"
#include "player/player_lobby_link.h"
#include "player/player_net_results.h"
#include "recording/mp3_encoder.h"
#include "recording/player_recording.h"
#include "selection/song_selection_install.h"
#include "singing/singing_view.h"
#include "uikit/message_box.h"

namespace {

void PrepareQt() {
    // The windows are laid out in device pixels.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    // Placing, raising and keeping windows on top need X11; under Wayland that is XWayland.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
}

// The kit's boxes (a skin that cannot be read, the account page under maintenance) through
// the window layer; a box asked for on another thread shows on the GUI thread.
void ShowKitBox(const std::wstring& text) { ::AfxMessageBox(text.c_str(), MB_OK); }

// The parts of the player that live beside the shell, as they land.
player::Neighbours RealNeighbours() {
    player::Neighbours parts;
    parts.lobbyLink = player::NewPlayerLobbyLink();
    parts.netResults = player::NewPlayerNetResults();
    parts.loginWindows = player::NewPlayerLoginWindows();
    player::dialogs::AddDialogParts(parts);
    parts.recording = NewPlayerRecording();
    selection::InstallSongSelection(parts);
    singing::AddSingingView(parts);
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
    uikit::SetKitMessageBox(&ShowKitBox);
    karvo::media::RegisterMediaClasses();
    karvo::media::RegisterMediaWindowHooks();
    player::InstallNeighbours(RealNeighbours());
    SetMp3MessageSink([](const wchar_t* text) { ::AfxMessageBox(text, MB_OK); });

    CKarvonaPlayerApp app;
    app.SetCommandLine(karvo::Utf8ToWide(launchParams));
    app.InitInstance();
    return app.ExitInstance();
}
