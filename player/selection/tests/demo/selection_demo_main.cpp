// The song selection on a real display: the suite's skin, the real main dialog and menus,
// and a song list page of search results or the pinyin search with a few letters typed,
// with a hidden window standing for the lobby. For the screenshot test and for looking at
// the pages; no program uses it.
//   player_selection_demo --skin FOLDER [--seconds N] [--page songs|pinyin]
#include <QApplication>
#include <QTimer>

#include <cstring>

#include "dialogs/dialog_parts.h"
#include "dialogs/multi_dlg_list.h"
#include "karvo/copydata_protocol.h"
#include "karvo/testing/demo_options.h"
#include "karvo/text_codec.h"
#include "kvwin/msgbox.h"
#include "kvwin/queue.h"
#include "player/karvona_player_app.h"
#include "player/karvona_player_dlg.h"
#include "player/main_dialog_messages.h"
#include "selection/search_dialogs.h"
#include "selection/song_classify_page.h"
#include "selection/song_list_page.h"
#include "selection/song_openers.h"
#include "selection/song_selection_install.h"
#include "uikit/image_res_manager.h"
#include "uikit/kit_accelerators.h"
#include "uikit/kit_context.h"

namespace {

const wchar_t* const kSongs[][2] = {
    {L"月亮代表我的心", L"邓丽君"}, {L"甜蜜蜜", L"邓丽君"},   {L"后来", L"刘若英"},
    {L"童话", L"光良"},             {L"稻香", L"周杰伦"},     {L"青花瓷", L"周杰伦"},
    {L"小幸运", L"田馥甄"},         {L"平凡之路", L"朴树"},   {L"夜空中最亮的星", L"逃跑计划"},
    {L"光年之外", L"邓紫棋"},       {L"红豆", L"王菲"},       {L"一首名字很长很长很长很长的歌", L"组合"},
};

void ShowSongs(CKarvonaPlayerDlg* main) {
    selection::CSongListPage* page =
        selection::OpenSongListPage(main, selection::kKindPinyinInitials, L"Y", L"", L"歌曲搜索--首拼搜索--搜索结果");
    if (page == nullptr) return;
    std::vector<SongRecord> rows;
    for (const auto& song : kSongs) {
        SongRecord row;
        row.m_nPage = 1;
        row.m_nPageCount = 4;
        row.m_strSongName = song[0];
        row.m_strSingerName = song[1];
        rows.push_back(row);
    }
    page->StorePage(rows);
    page->PostMessage(UM_LIST_DATA, 0, 0);   // as the main dialog does after a store
}

void ShowPinyin() {
    selection::OpenClassPage(L"CMSearchSongDlg");
    if (CListBase* search = MainMenuStack().Top()) search->OnButtonClick(601);
    CListBase* pinyin = MainMenuStack().Top();
    if (pinyin == nullptr) return;
    for (wchar_t letter : {L'Y', L'L', L'D'}) pinyin->SendMessage(selection::UM_KEYBOARD_INPUT, letter, 0);
    // The pointer over the B key: it shows in yellow and large beside the keyboard.
    const selection::ScreenKey key = selection::MakeScreenKeys()[35];
    pinyin->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(key.rect.left + 10, key.rect.top + 10));
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication application(argc, argv);
    const std::optional<DemoOptions> options = ParseDemoOptions(argc, argv, "player_selection_demo");
    if (!options) return 2;
    bool pinyin = false;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--page") == 0) pinyin = std::strcmp(argv[i + 1], "pinyin") == 0;
    }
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
    QTimer::singleShot(800, [mainDialog, pinyin] {
        if (pinyin) ShowPinyin();
        else ShowSongs(mainDialog);
    });

    // Pages refuse to close (they hide on their stacks), so the demo ends without asking them.
    QTimer::singleShot(options->seconds * 1000, [] { QCoreApplication::exit(0); });
    const int result = application.exec();
    uikit::SetUIDefinitionTable(nullptr);
    return result;
}
