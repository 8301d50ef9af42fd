// The player's stand-in in the lobby's program tests. It writes, beside itself, its
// arguments (player.args) and its standard input (player.stdin), shows a window titled
// as the player's, tells the lobby it is ready, and logs every message it is sent, one
// line each (player.log): "got CODE HEX", with "sending 9219" and "sent 9219" around its
// own send. It answers a lost network with the same code and ends, as the player does,
// and ends too when the lobby's window is gone.
#include <QApplication>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "karvo/copydata_protocol.h"
#include "kvwin/cross_process.h"
#include "kvwin/messages.h"
#include "kvwin/queue.h"
#include "kvwin/styles.h"
#include "kvwin/window_api.h"
#include "kvwin/wnd.h"

namespace {

namespace protocol = karvo::copydata;

std::filesystem::path g_folder;

void Log(const std::string& line) {
    std::ofstream((g_folder / "player.log").string(), std::ios::app) << line << "\n";
}

std::string Hex(const void* data, DWORD size) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (DWORD i = 0; data != nullptr && i < size; ++i) {
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 15];
    }
    return hex;
}

LRESULT SendToLobby(ULONG_PTR code) {
    const HWND lobby = ::FindWindow(protocol::kDialogClass, protocol::kLobbyWindowTitle);
    if (lobby == nullptr) return 0;
    COPYDATASTRUCT data{code, 0, nullptr};
    return ::SendMessage(lobby, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}

// As the player does, the stand-in ends when the lobby's window is gone.
constexpr UINT_PTR kLobbyWatch = 1;
constexpr UINT kLobbyWatchMs = 200;

class PlayerWindow : public kvwin::Wnd {
protected:
    void OnTimer(UINT_PTR id) override {
        if (id == kLobbyWatch && ::FindWindow(protocol::kDialogClass, protocol::kLobbyWindowTitle) == nullptr) {
            Log("lobby gone");
            PostMessage(WM_CLOSE);
        }
    }
    BOOL OnCopyData(HWND, COPYDATASTRUCT* data) override {
        Log("got " + std::to_string(data->dwData) + " " + Hex(data->lpData, data->cbData));
        if (data->dwData == protocol::COPYDATA_NET_LOST) {
            SendToLobby(protocol::COPYDATA_NET_LOST);
            PostMessage(WM_CLOSE);
        }
        if (data->dwData == protocol::COPYDATA_QUIT) PostMessage(WM_CLOSE);
        return TRUE;
    }
    void OnClose() override {
        Log("close");
        DestroyWindow();
        PostQuitMessage(0);
    }
};

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    g_folder = std::filesystem::canonical("/proc/self/exe").parent_path();
    {
        std::ofstream arguments((g_folder / "player.args.part").string());
        for (int i = 1; i < argc; ++i) arguments << argv[i] << "\n";
    }
    std::filesystem::rename(g_folder / "player.args.part", g_folder / "player.args");
    {
        const std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
        std::ofstream((g_folder / "player.stdin.part").string(), std::ios::binary) << input;
    }
    std::filesystem::rename(g_folder / "player.stdin.part", g_folder / "player.stdin");

    QApplication application(argc, argv);
    if (!kvwin::StartCrossProcessMessaging()) return 10;
    PlayerWindow window;
    if (!window.CreateEx(0, protocol::kDialogClass, protocol::kPlayerWindowTitle, WS_POPUP | WS_VISIBLE, 0, 0, 200, 100,
                         nullptr)) {
        return 11;
    }
    Log("sending 9219");
    SendToLobby(protocol::COPYDATA_PLAYER_READY);
    Log("sent 9219");
    window.SetTimer(kLobbyWatch, kLobbyWatchMs);
    kvwin::RunMessageLoop();
    kvwin::StopCrossProcessMessaging();
    return 0;
}
