// The other process of the tests and benchmarks of messages between processes.
//   serve TITLE            a "#32770" window with the title that answers the copy-data
//                          codes below; ends when the window is closed
//   instance NAME TITLE    single instance: the first holds NAME and shows a window with
//                          the title; a second finds it, asks it to come forward, ends
//   probe SOCKET           connects to a listener and asks it to search
// It says what happens in lines on standard output.
#include <QApplication>

#include <sys/socket.h>
#include <sys/un.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "ipc/wire_format.h"
#include "ipc_test_codes.h"
#include "kvwin/cross_process.h"
#include "kvwin/modal.h"
#include "kvwin/msgbox.h"
#include "kvwin/queue.h"
#include "kvwin/single_instance.h"
#include "kvwin/styles.h"
#include "kvwin/window_api.h"
#include "kvwin/wnd.h"

namespace {

using namespace kvwin::ipctest;

void Say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

std::wstring Wide(const char* text) {
    std::wstring wide;
    for (const char* at = text; *at; ++at) wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*at)));
    return wide;
}

// The lobby's side of the exchanges the tests drive.
class ServedWindow : public kvwin::Wnd {
protected:
    BOOL OnCopyData(HWND /*from*/, COPYDATASTRUCT* data) override {
        switch (data->dwData) {
        case kCodeEcho: {
            const auto* bytes = static_cast<const unsigned char*>(data->lpData);
            return static_cast<BOOL>(EchoResult(bytes, data->cbData));
        }
        case kCodePlayerReady: {
            // Answers the player inside its send, as the lobby does.
            const HWND player = ::FindWindow(L"#32770", L"Karvona Player");
            if (!player) return 0;
            unsigned char record[kStateRecordBytes];
            for (size_t i = 0; i < sizeof record; ++i) record[i] = static_cast<unsigned char>(i);
            COPYDATASTRUCT state{kCodeStateRecord, sizeof record, record};
            const LRESULT first = ::SendMessage(player, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&state));
            char16_t list[] = u"a,b,c";
            COPYDATASTRUCT servers{kCodeServerList, sizeof list, list};
            const LRESULT second = ::SendMessage(player, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&servers));
            return first == 1 && second == 1 ? 1 : 0;
        }
        case kCodeShowQuitBox:
            return ::MessageBox(GetSafeHwnd(), L"Karvona Player正在运行，确定要退出吗", kQuitBoxCaption,
                                MB_OKCANCEL | MB_TOPMOST);
        case kCodeHang:
            Say("hanging");
            std::this_thread::sleep_for(std::chrono::seconds(60));
            return 0;
        default:
            return Wnd::OnCopyData(nullptr, data);
        }
    }
    void OnClose() override {
        DestroyWindow();
        PostQuitMessage(0);
    }
};

int Serve(const char* title) {
    if (!kvwin::StartCrossProcessMessaging()) return 10;
    ServedWindow window;
    if (!window.CreateEx(0, L"#32770", Wide(title).c_str(), WS_POPUP, 0, 0, 200, 100, nullptr)) return 11;
    Say("ready");
    kvwin::RunMessageLoop();
    kvwin::StopCrossProcessMessaging();
    return 0;
}

// Tells when the window is activated after start-up.
class InstanceWindow : public kvwin::Wnd {
public:
    bool started = false;

protected:
    void OnActivate(UINT state, HWND, BOOL) override {
        if (started && state != WA_INACTIVE) Say("activated");
    }
    void OnClose() override {
        DestroyWindow();
        PostQuitMessage(0);
    }
};

int Instance(const char* name, const char* title) {
    kvwin::SingleInstanceLock lock(Wide(name).c_str());
    kvwin::StartCrossProcessMessaging();
    if (lock.AlreadyExists()) {
        const HWND first = ::FindWindow(L"#32770", Wide(title).c_str());
        if (first) {
            ::BringWindowToTop(first);
            ::SetForegroundWindow(first);
        }
        Say(first ? "second found" : "second missing");
        return 3;
    }
    InstanceWindow window;
    kvwin::Wnd other;
    window.CreateEx(0, L"#32770", Wide(title).c_str(), WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr);
    // Another window takes the activation, so the first one's comes only from outside.
    other.CreateEx(0, L"Other", L"Other", WS_POPUP | WS_VISIBLE, 300, 0, 200, 100, nullptr);
    ::SetActiveWindow(other.GetSafeHwnd());
    window.started = true;
    Say("ready");
    kvwin::RunMessageLoop();
    return 0;
}

int Probe(const char* socketPath) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath, sizeof address.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        std::printf("refused %s\n", std::strerror(errno));
        return 2;
    }
    const std::string frame = kvwin::ipc::MakeFrame(static_cast<uint16_t>(kvwin::ipc::FrameType::Find),
                                                    *kvwin::ipc::EncodeFind(nullptr, nullptr));
    (void)!::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
    pollfd wait{fd, POLLIN, 0};
    char byte;
    const bool replied = ::poll(&wait, 1, 3000) == 1 && ::recv(fd, &byte, 1, 0) == 1;
    Say(replied ? "replied" : "closed");
    return replied ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (argc == 3 && std::strcmp(argv[1], "probe") == 0) return Probe(argv[2]);
    QApplication application(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "serve") == 0) return Serve(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "instance") == 0) return Instance(argv[2], argv[3]);
    std::fprintf(stderr, "usage: %s serve TITLE | instance NAME TITLE | probe SOCKET\n", argv[0]);
    return 64;
}
