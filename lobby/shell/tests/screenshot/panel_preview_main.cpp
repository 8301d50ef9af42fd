// The lobby's main window on a real display, with the member panel of a gold microphone
// member or of a plain one, drawn from the suite's own skin. For the screenshot test and
// for looking at the panel; no program uses it. The sound devices are the display's.
//   lobby_panel_preview --skin FOLDER --member gold|plain [--seconds N]
#include <QApplication>
#include <QTimer>

#include <cstring>
#include <memory>

#include "dialog_templates.h"
#include "karvo/testing/demo_options.h"
#include "karvo/text_codec.h"
#include "kvgdi/image.h"
#include "lobby/lobby_messages.h"
#include "lobby/lobby_state.h"
#include "lobby/main_dlg.h"
#include "lobby/posted_texts.h"
#include "lobbykit/lobby_kit.h"
#include "lobbykit/tray_icon.h"
#include "uikit/image_res_manager.h"
#include "uikit/ui_definition.h"

namespace {

// The two members differ in what the screenshot test and a viewer can tell apart: the gold one has
// a signature and more songs and recordings left, while the plain one has an empty signature and
// no recordings left.
lobby::LobbyAccount Member(bool gold) {
    lobby::LobbyAccount account;
    account.goldMic = gold ? 1 : 0;
    account.nickname.text = gold ? L"小明" : L"Lena";
    account.signature = gold ? L"今晚一起唱歌吧！周末的 K 歌之夜，不见不散。" : L"";
    account.level = 7;
    account.experience = 340;
    account.uploadedVideoCount = 12;
    account.reviewCount = 36;
    account.freeSongsLeft = gold ? 20 : 2;
    account.freeRecordingsLeft = gold ? 5 : 0;
    account.periodText = L"2012.03.01-2012.03.31";
    account.balance = gold ? L"128.5" : L"3.6";
    account.dueDate = L"2013-03-01";
    account.payType = L"月付";
    return account;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const std::optional<DemoOptions> options = ParseDemoOptions(argc, argv, "lobby_panel_preview");
    // Bad options end the program with 2, and a skin or window that can't be loaded or created
    // ends it with 1.
    if (!options) return 2;
    bool gold = true;
    // Stopping at i + 1 < argc keeps argv[i + 1] valid, so a trailing --member without a value is
    // ignored. Any value but "plain" means gold, and the last --member wins.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--member") == 0) gold = std::strcmp(argv[i + 1], "plain") != 0;
    }
    const std::wstring folder = karvo::Utf8ToWide(options->skin);
    UIDefinitionTable definitions;
    lobbykit::InstallLobbyKit(&definitions);
    RegisterLobbyTrayMenus();
    lobby::RegisterLobbyTemplates();
    // The kit and the templates are registered before the definitions are read, and both loaders
    // report success as exactly 1.
    if (LoadUIDefinitionFile(folder + L"/Data/UIXML/ChsMain.xml", definitions) != 1) return 1;
    if (CImageResManager::GetInstance()->Load(folder + L"/KarvoSkin.kvsk", folder + L"/Data/UIXML/ImageResMain.xml") != 1) {
        return 1;
    }
    {
        // The block ends this handle before LockLobby is called again below on the same thread.
        auto lobby = lobby::LockLobby();
        lobby->account = Member(gold);
        if (gold) lobby->tone = lobby::ToneState{1, 1, 3, 220, 5};
    }

    lobby::CKarvoMobileDlg panel(nullptr);
    if (!panel.Create(lobby::IDD_KARVOMOBILE_DIALOG, nullptr)) return 1;
    {
        auto lobby = lobby::LockLobby();
        lobby->headPicture = std::shared_ptr<const kvgdi::Bitmap>(
            kvgdi::Bitmap::FromFile((folder + L"/Data/headicon/Face2.png").c_str()));
    }
    // The corner centres the panel across a 1280 wide screen: (1280 - 350) / 2 = 465. The
    // screenshot test measures its pixels from (465, 100), so a change here must be made there
    // too.
    panel.SetWindowPos(nullptr, 465, 100, 350, 597, SWP_NOZORDER | SWP_SHOWWINDOW);
    // The text is copied because the handle lives only to the end of this statement.
    const std::wstring signature = lobby::LockLobby()->account.signature;
    panel.PostMessage(lobby::UM_LOBBY_SIGNATURE, lobby::DepositPostedText(signature));
    panel.PostMessage(lobby::UM_LOBBY_USER_DATA);
    panel.PostMessage(lobby::UM_LOBBY_TONE_STATE, gold ? 1 : 0);

    // The seconds must outlast the ten that the screenshot script waits; the test asks for 60.
    QTimer::singleShot(options->seconds * 1000, &app, &QApplication::quit);
    const int result = app.exec();
    panel.DestroyWindow();
    // The table is a local of main, so the kit's pointer is cleared before it goes, and after the
    // window is destroyed.
    uikit::SetUIDefinitionTable(nullptr);
    return result;
}
