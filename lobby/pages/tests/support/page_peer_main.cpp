// A window of another program for the pages' tests: the player's main window or its
// tuning console, by the title it is given. It logs every message it is sent, one line
// each ("got CODE HEX"), into the log file; with a boost value it first sends that
// switch to the settings page ("SettingDlg") as the tuning console does, and logs "sent".
//   lobby_page_peer TITLE LOG [BOOST]
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <fstream>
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

std::string g_log;

void Log(const std::string& line) { std::ofstream(g_log, std::ios::app) << line << "\n"; }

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

constexpr UINT_PTR kSendBoost = 1;

class PeerWindow : public kvwin::Wnd {
public:
    int boost = -1;

protected:
    BOOL OnCopyData(HWND, COPYDATASTRUCT* data) override {
        Log("got " + std::to_string(data->dwData) + " " + Hex(data->lpData, data->cbData));
        return TRUE;
    }
    void OnTimer(UINT_PTR id) override {
        if (id != kSendBoost) return;
        const HWND settings = ::FindWindow(nullptr, L"SettingDlg");
        if (settings == nullptr) return;
        KillTimer(kSendBoost);
        std::int32_t value = boost;
        COPYDATASTRUCT data{protocol::COPYDATA_MIC_BOOST, sizeof value, &value};
        const LRESULT result = ::SendMessage(settings, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
        Log("sent " + std::to_string(boost) + " " + std::to_string(result));
    }
    void OnClose() override {
        DestroyWindow();
        PostQuitMessage(0);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: lobby_page_peer TITLE LOG [BOOST]\n");
        return 2;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    g_log = argv[2];
    QApplication application(argc, argv);
    if (!kvwin::StartCrossProcessMessaging()) return 10;
    const std::string title = argv[1];
    const std::wstring wideTitle(title.begin(), title.end());
    PeerWindow window;
    if (!window.CreateEx(0, protocol::kDialogClass, wideTitle.c_str(), WS_POPUP | WS_VISIBLE, 0, 0, 100, 50, nullptr)) {
        return 11;
    }
    if (argc > 3) {
        window.boost = std::atoi(argv[3]);
        window.SetTimer(kSendBoost, 50);
    }
    Log("ready");
    kvwin::RunMessageLoop();
    kvwin::StopCrossProcessMessaging();
    return 0;
}
