// A stand-in for the lobby on a real display: its window ("Karvona 2012", hidden, as a
// signed-in lobby's login window is) and the player started from it as the lobby starts
// it, with the session on standard input. For the screenshot test; no program uses it.
//   player_lobby_stand_in --player PATH [--seconds N]
#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <string>

#include "karvo/copydata_protocol.h"
#include "karvo/testing/child_process.h"
#include "kvwin/cross_process.h"
#include "kvwin/styles.h"
#include "kvwin/wnd.h"

namespace {

const char* const kSession =
    "<Set>\n"
    "    <Param Name=\"SessionID\" Value=\"S-1\" />\n"
    "    <Param Name=\"UserID\" Value=\"10086\" />\n"
    "    <Param Name=\"SecretKey\" Value=\"0123456789abcdef\" />\n"
    "    <Param Name=\"userToneLevel\" Value=\"3\" />\n"
    "    <Param Name=\"userToneSex\" Value=\"1\" />\n"
    "    <Param Name=\"DeviceIDOut\" Value=\"0\" />\n"
    "    <Param Name=\"DeviceIDIn\" Value=\"0\" />\n"
    "    <Param Name=\"DeviceOut\" Value=\"Speakers\" />\n"
    "    <Param Name=\"DeviceIn\" Value=\"Microphone\" />\n"
    "    <Param Name=\"DeviceVideo\" Value=\"0\" />\n"
    "</Set>\n";

}  // namespace

int main(int argc, char** argv) {
    std::string player;
    int seconds = 30;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--player") player = argv[i + 1];
        if (option == "--seconds") seconds = std::atoi(argv[i + 1]);
    }
    if (player.empty()) {
        std::fprintf(stderr, "usage: player_lobby_stand_in --player PATH [--seconds N]\n");
        return 2;
    }
    QApplication application(argc, argv);
    if (!kvwin::StartCrossProcessMessaging()) {
        std::fprintf(stderr, "player_lobby_stand_in: no messages between programs\n");
        return 1;
    }
    kvwin::Wnd lobby;
    lobby.CreateEx(0, karvo::copydata::kDialogClass, karvo::copydata::kLobbyWindowTitle, WS_POPUP, 0, 0, 100, 100, nullptr);

    karvo::testing::ChildOptions options;
    options.arguments = {karvo::copydata::kLaunchParamsStdinArgument};
    options.environment = {"KARVONA_AUDIO=null"};
    options.input = kSession;
    karvo::testing::ChildProcess started(player, options);

    QTimer::singleShot(seconds * 1000, &application, &QApplication::quit);
    const int result = application.exec();
    // The lobby's window goes first: the player then ends by itself.
    lobby.DestroyWindow();
    started.Ended(10000);
    kvwin::StopCrossProcessMessaging();
    return result;
}
