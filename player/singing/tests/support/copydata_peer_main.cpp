// Another program of the member, for the singing view's tests of copy-data messages:
//   singing_copydata_peer window CLASS TITLE LOG   a top-level window ("-" for no class)
//                                                  that writes each WM_COPYDATA it gets as
//                                                  "CODE SIZE HEXBYTES" to LOG; ends when
//                                                  closed or after a minute
//   singing_copydata_peer send TITLE CODE VALUE    sends CODE with VALUE as 4 bytes to the
//                                                  window titled TITLE; prints the answer
#include <QApplication>
#include <QTimer>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "karvo/text_codec.h"
#include "kvwin/cross_process.h"
#include "kvwin/queue.h"
#include "kvwin/styles.h"
#include "kvwin/window_api.h"
#include "kvwin/wnd.h"

namespace {

class LoggingWindow : public kvwin::Wnd {
public:
    explicit LoggingWindow(std::string log) : m_log(std::move(log)) {}

protected:
    BOOL OnCopyData(HWND, COPYDATASTRUCT* data) override {
        if (std::FILE* file = std::fopen(m_log.c_str(), "a")) {
            std::fprintf(file, "%lu %lu ", static_cast<unsigned long>(data->dwData), static_cast<unsigned long>(data->cbData));
            const auto* bytes = static_cast<const unsigned char*>(data->lpData);
            for (DWORD i = 0; bytes != nullptr && i < data->cbData; ++i) std::fprintf(file, "%02x", bytes[i]);
            std::fprintf(file, "\n");
            std::fclose(file);
        }
        return TRUE;
    }
    void OnClose() override { QApplication::quit(); }

private:
    std::string m_log;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (!kvwin::StartCrossProcessMessaging()) {
        std::fprintf(stderr, "singing_copydata_peer: no messages between programs\n");
        return 1;
    }
    const std::string mode = argc > 1 ? argv[1] : "";
    int result = 2;
    if (mode == "window" && argc == 5) {
        const std::wstring className = std::string(argv[2]) == "-" ? L"#32770" : karvo::Utf8ToWide(argv[2]);
        LoggingWindow window(argv[4]);
        window.CreateEx(0, className.c_str(), karvo::Utf8ToWide(argv[3]).c_str(), WS_POPUP, 0, 0, 50, 50, nullptr);
        QTimer::singleShot(60000, &application, &QApplication::quit);
        result = application.exec();
        window.DestroyWindow();
    } else if (mode == "send" && argc == 5) {
        const HWND target = ::FindWindow(nullptr, karvo::Utf8ToWide(argv[2]).c_str());
        std::int32_t value = std::atoi(argv[4]);
        COPYDATASTRUCT data{static_cast<ULONG_PTR>(std::atol(argv[3])), sizeof value, &value};
        const LRESULT answer = target ? ::SendMessage(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)) : -1;
        std::printf("%ld\n", static_cast<long>(answer));
        result = target ? 0 : 1;
    } else {
        std::fprintf(stderr, "usage: singing_copydata_peer window CLASS TITLE LOG | send TITLE CODE VALUE\n");
    }
    kvwin::StopCrossProcessMessaging();
    return result;
}
