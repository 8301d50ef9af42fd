// The rank list of scored songs or the song background settings over the player's main
// dialog, on a real display: the suite's skin, the real main dialog and menus, a hidden
// window standing for the lobby. For the screenshot test and for looking at the pages; no
// program uses it. The background page lists two photo albums made in the program folder
// for the run (and removed after it).
//   player_rank_album_demo --skin FOLDER --page rank|background [--seconds N]
#include <QApplication>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <string>

#include "dialogs/dialog_parts.h"
#include "dialogs/menus.h"
#include "dialogs/multi_dlg_list.h"
#include "karvo/copydata_protocol.h"
#include "karvo/testing/demo_options.h"
#include "karvo/text_codec.h"
#include "kvwin/keys.h"
#include "kvwin/msgbox.h"
#include "player/karvona_player_app.h"
#include "player/karvona_player_dlg.h"
#include "player/neighbours/page_makers.h"
#include "selection/background/photo_albums.h"
#include "selection/rank/rank_pages.h"
#include "selection/song_selection_install.h"
#include "selection/rank_album_templates.h"
#include "uikit/image_res_manager.h"
#include "uikit/kit_accelerators.h"
#include "uikit/kit_context.h"

namespace {

// A key press as the message loop hands it to the page.
void PressKey(kvwin::Wnd& page, UINT key) {
    MSG down{};
    down.hwnd = page.GetSafeHwnd();
    down.message = WM_KEYDOWN;
    down.wParam = key;
    page.PreTranslateMessage(&down);
}

void ShowRankList() {
    const struct {
        const wchar_t* song;
        int total;
        int pitch;
    } sung[] = {{L"月亮代表我的心", 96, 94}, {L"甜蜜蜜", 88, 90}, {L"但愿人长久 · 邓丽君经典曲目现场版本加长纪念版", 84, 80},
                {L"小城故事", 73, 70}, {L"外婆的澎湖湾", 62, 66}, {L"童年", 51, 48}, {L"后来", 45, 40}};
    for (const auto& song : sung) {
        RankRecord record;
        record.texts[2] = song.song;
        record.texts[3] = L"1001";
        record.column2 = song.total;
        record.column3 = song.pitch;
        record.summary[6] = song.total;
        RankRecordList().push_back(record);
    }
    auto* list = new CSongsRankList(L"CSongsRankList", GetMainDialog());
    list->SetupPages(0);
    ::OpenPage(list, kRankListTemplate, GetMainDialog(), MainMenuStack(), {.state = player::kMenuStateMain});
    // The third song's name is wider than its column: focused, it shows whole below.
    QTimer::singleShot(300, [list] {
        PressKey(*list, VK_DOWN);
        PressKey(*list, VK_DOWN);
    });
}

void ShowBackgroundSettings() {
    const std::filesystem::path albums = karvo::WideToUtf8(selection::PhotoAlbumFolder());
    std::filesystem::create_directories(albums);
    for (const char* name : {"海边.kvpt", "生日聚会.kvpt"}) std::ofstream(albums / name) << "PHOTO_LEFT\nPHOTO_RIGHT\n";
    player::PageRequest request;
    request.parent = GetMainDialog();
    request.windowName = player::kPageBackgroundSettings;
    CListBase* page = player::MakePage(player::kPageBackgroundSettings, request);
    ::OpenPage(page, player::kBackgroundSettingsTemplate, GetMainDialog(), MainMenuStack(),
               {.state = player::kMenuStateMain});
    // The photo albums open, the cursor on the first album's "use" button.
    QTimer::singleShot(300, [page] {
        for (UINT key : {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN, VK_DOWN, VK_RIGHT}) PressKey(*page, key);
    });
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication application(argc, argv);
    const std::optional<DemoOptions> options = ParseDemoOptions(argc, argv, "player_rank_album_demo");
    if (!options) return 2;
    std::string page = "rank";
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--page") page = argv[i + 1];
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
    selection::InstallSongSelection(parts);
    player::InstallNeighbours(std::move(parts));

    kvwin::Wnd lobby;
    lobby.CreateEx(0, karvo::copydata::kDialogClass, karvo::copydata::kLobbyWindowTitle, WS_POPUP, 0, 0, 1, 1, nullptr);
    auto* mainDialog = new CKarvonaPlayerDlg;
    mainDialog->Create(kMainDialogTemplate, nullptr);
    QTimer::singleShot(500, [page] {
        HideMenus();
        if (page == "background") ShowBackgroundSettings();
        else ShowRankList();
    });

    QTimer::singleShot(options->seconds * 1000, &application, &QApplication::quit);
    const int result = application.exec();
    std::error_code error;
    std::filesystem::remove_all(std::filesystem::path(karvo::WideToUtf8(selection::PhotoAlbumFolder())).parent_path(),
                                error);
    uikit::SetUIDefinitionTable(nullptr);
    return result;
}
