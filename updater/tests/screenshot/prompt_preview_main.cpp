// Shows the real update prompt for a screenshot: an updater folder in a temporary place with
// a set-up program waiting, the update service's stand-in answering an empty list, and the
// desktop's fakes. Nothing is installed; the program ends by itself after --seconds N.
// With --folder PATH the updater folder is made in PATH, which the caller removes: the
// screenshot script ends the program by a signal, which leaves a folder of its own behind.
#include <QApplication>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include <kvwin/queue.h>
#include <kvwin/styles.h>
#include <kvwin/wnd.h>

#include "support/fake_window_services.h"
#include "support/updater_fixture.h"
#include "windows/updater_dlg.h"

namespace {

class EndTimer : public kvwin::Wnd {
public:
    explicit EndTimer(int seconds) {
        CreateEx(0, L"EndTimer", L"", WS_POPUP, 0, 0, 1, 1, nullptr);
        SetTimer(1, static_cast<UINT>(seconds) * 1000);
    }

protected:
    void OnTimer(UINT_PTR) override { ::PostQuitMessage(0); }
};

}  // namespace

int main(int argc, char** argv) {
    int seconds = 60;
    std::filesystem::path given;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--folder") == 0) given = argv[i + 1];
    }
    QApplication application(argc, argv);

    std::optional<TempFolder> own;
    const std::filesystem::path folderPath = given.empty() ? own.emplace().Path() : given;
    testing_support::HttpStandIn server;
    server.Serve([](const testing_support::HttpRequestSeen&) {
        return testing_support::HttpAnswer::Ok(testing_support::FramedList(""));
    });
    std::filesystem::create_directories(folderPath / "sys");
    std::ofstream(folderPath / "sys" / "player_setup.exe") << "waiting";
    std::ofstream(folderPath / "update.cfg") << "*" << server.Url("/list") << "*\r\n*" << server.Url("/get?")
                                                << "*\r\n*karvoclient*\r\n*https://www.example.com/*\r\n";

    testing_support::FakeDesktop desktop;
    testing_support::FakeTray tray;
    testing_support::FakeMessageBoxes boxes;
    updater::WindowServices services{&desktop, &tray, boxes.Function()};
    EndTimer end(seconds);
    updater::CUpdaterDlg dialog(updater::UpdaterPaths(folderPath), services);
    dialog.DoModal();
    return 0;
}
