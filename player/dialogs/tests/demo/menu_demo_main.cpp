// The player's main dialog with its menu and a tip, on a real display: the suite's skin,
// the real main dialog and the menus of this folder, with a hidden window standing for the
// lobby (the player lives only while the lobby's window does). For the screenshot test and
// for looking at the menus; no program uses it.
//   player_menu_demo --skin FOLDER [--seconds N]
#include <QApplication>
#include <QTimer>

#include "dialogs/dialog_parts.h"
#include "dialogs/info_dlg.h"
#include "karvo/copydata_protocol.h"
#include "karvo/testing/demo_options.h"
#include "karvo/text_codec.h"
#include "kvwin/msgbox.h"
#include "player/karvona_player_app.h"
#include "player/karvona_player_dlg.h"
#include "uikit/image_res_manager.h"
#include "uikit/kit_accelerators.h"
#include "uikit/kit_context.h"
#include "uikit/skin_names.h"

int main(int argc, char** argv) {
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication application(argc, argv);
    const std::optional<DemoOptions> options = ParseDemoOptions(argc, argv, "player_menu_demo");
    if (!options) return 2;
    kvwin::SetApplicationTitle(L"KarvonaPlayer");
    CKarvonaPlayerApp app;
    app.m_strFontName = app.m_strAltFontName = L"微软雅黑";
    uikit::SetApplicationFontName(app.m_strFontName);
    const std::wstring folder = karvo::Utf8ToWide(options->skin);
    if (CImageResManager::GetInstance()->Load(folder + L"/KarvoSkin.kvsk", folder + L"/Data/UIXML/ImageRes.xml") != 1) {
        return 1;
    }
    UIDefinitionTable definitions;
    if (LoadUIDefinitionFile(folder + L"/Data/UIXML/Chs.xml", definitions) != 1) return 1;
    uikit::SetUIDefinitionTable(&definitions);
    RegisterKitAccelerators();
    player::Neighbours parts;
    player::dialogs::AddDialogParts(parts);
    player::InstallNeighbours(std::move(parts));

    kvwin::Wnd lobby;
    lobby.CreateEx(0, karvo::copydata::kDialogClass, karvo::copydata::kLobbyWindowTitle, WS_POPUP, 0, 0, 1, 1, nullptr);
    // The main dialog opens the main menu as it starts (nothing plays).
    auto* mainDialog = new CKarvonaPlayerDlg;
    mainDialog->Create(kMainDialogTemplate, nullptr);
    QTimer::singleShot(800, [] { ShowTipText(1024, 0, L"请先登录!", 0xFEFF0000); });

    QTimer::singleShot(options->seconds * 1000, &application, &QApplication::quit);
    const int result = application.exec();
    uikit::SetUIDefinitionTable(nullptr);
    return result;
}
