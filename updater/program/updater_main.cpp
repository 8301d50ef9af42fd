// Updater: started by the lobby without arguments. It works hidden in the folder of its own
// executable and ends by itself when its work is done, or at once when another updater runs.
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <unistd.h>

#include <cstdio>

#include <kvwin/cross_process.h>
#include <kvwin/msgbox.h>

#include "core/updater_folder.h"
#include "ui/updater_resources.h"
#include "windows/desktop_services.h"
#include "windows/updater_dlg.h"

namespace {

void PrepareQt() {
    // The windows are laid out in device pixels.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    // Placing, raising and keeping windows on top need X11; under Wayland that is XWayland.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
}

QIcon ProgramIcon() {
    std::span<const unsigned char> bytes = updater::FindUpdaterResource(updater::kIconResource);
    QImage image;
    image.loadFromData(bytes.data(), static_cast<int>(bytes.size()));
    return QIcon(QPixmap::fromImage(image));
}

}  // namespace

int main(int argc, char** argv) {
    PrepareQt();
    QApplication application(argc, argv);
    application.setWindowIcon(ProgramIcon());

    const std::filesystem::path folder = updater::ExecutableFolder();
    if (folder.empty() || ::chdir(folder.c_str()) != 0) {
        std::fprintf(stderr, "Updater: the folder of the program cannot be found\n");
        return 1;
    }
    kvwin::SetApplicationTitle(L"Updater");
    // Without it no client window is found and told to close; the updater works on.
    if (!kvwin::StartCrossProcessMessaging())
        std::fprintf(stderr, "Updater: no messages between programs (the runtime folder is not private)\n");

    updater::WindowLayerDesktop desktop;
    updater::WindowLayerTray tray;
    updater::WindowServices services{&desktop, &tray, &updater::ShowWindowMessageBox};
    {
        updater::CUpdaterDlg dialog{updater::UpdaterPaths(folder), services};
        dialog.DoModal();
    }
    kvwin::StopCrossProcessMessaging();
    return 0;
}
