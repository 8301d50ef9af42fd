/*
 * Turns button clicks on the main menu and the two singing menus into opened pages, queue entries
 * and messages posted to the main dialog. Pages opened from the main menu go onto the main stack
 * and pages opened from the singing menus onto the singing stack, where a pushed page hides the
 * one beneath it. The singing menus each map button ids to actions through a table and share one
 * Run, which also leads back to the main menu. Once pushed, a page belongs to its stack, which
 * deletes it.
 */
#include "dialogs/menu_pages.h"

#include <iterator>

#include "dialogs/menus.h"
#include "dialogs/multi_dlg_list.h"
#include "dialogs/play_queue_view.h"
#include "dialogs/side_panels.h"
#include "dialogs/info_dlg.h"
#include "karvo/copydata_protocol.h"
#include "karvonet/main_interface.h"
#include "player/karvona_player_app.h"
#include "player/karvona_player_dlg.h"
#include "player/main_dialog_messages.h"
#include "player/neighbours/page_makers.h"
#include "player/neighbours/singing_view.h"
#include "player/neighbours/song_selection.h"
#include "player_links.h"

namespace {

constexpr int kListRows = 12;
constexpr int kFirstListPage = 1;
constexpr int kChinese = 1;
constexpr int kLoginTipMs = 3000;
constexpr std::uint32_t kLoginTipColour = 0xFEFF0000;
constexpr const wchar_t* kDownloadTip = L"DownLoadTip";

using player::dialogs::App;
using player::dialogs::MainDialog;

player::PageRequest Request(kvwin::Wnd* parent, const wchar_t* windowName) {
    player::PageRequest request;
    request.parent = parent;
    request.windowName = windowName;
    return request;
}

// The song book or the history: the list page becomes the main dialog's list page, its
// first rows are asked for and its download tip shows meanwhile.
void OpenSongListPage(kvwin::Wnd* menu, const wchar_t* titleImage, int listMode) {
    player::PageRequest request = Request(menu, player::kPageSongList);
    request.titleImage = titleImage;
    request.listMode = listMode;
    CListBase* page = player::MakePage(player::kPageSongList, request);
    // No stack owns the page yet, so a failed creation has to delete it here. Deleting null does
    // nothing, which lets both failures share this branch.
    if (page == nullptr || !page->Create(player::kSongListTemplate, menu)) {
        delete page;
        return;
    }
    // ForgetPage resets this pointer when the stack disposes of the page, so it does not outlive
    // the page.
    if (CKarvonaPlayerDlg* main = MainDialog()) main->m_pListPage = page;
    MainMenuStack().Push(page);
    CKarvonaPlayerApp* app = App();
    // Without an application or its main interface the page still opens, but no rows are asked
    // for.
    if (app != nullptr && app->m_pMainInterface != nullptr) {
        // The first request is for page 1 with 12 rows. A mode other than the song book asks for
        // the history.
        if (listMode == player::kSongListSongBook) app->m_pMainInterface->SongInfoFromSongBook(kListRows, kFirstListPage);
        else app->m_pMainInterface->SongInfoFromHistorySongList(kListRows, kFirstListPage);
    }
    if (UIStringDef* tip = page->Records().FindStringByKey(kDownloadTip)) {
        tip->shown = 1;
        page->RedrawRect(&tip->rect);
    }
}

// The pending entries of the play queue on the queue page.
void OpenQueuePage(kvwin::Wnd* menu, MultiDlgList& stack) {
    player::PageRequest request = Request(menu, L"CSingerListPage");
    request.titleImage = L"SongList\\SingSelected";
    request.listMode = player::kQueueListPending;
    // The pending entries are read once, at the moment the page is opened.
    request.entries = player::dialogs::ThePlayQueueView().PendingEntries();
    // Showing is left to the stack: Push ends in ShowTop, which calls the page's ShowPage.
    OpenPage(player::MakePage(player::kPageQueue, request), player::kQueuePageTemplate, menu, stack,
             {.show = false, .activate = false});
}

void OpenAlbumPage(kvwin::Wnd* menu, MultiDlgList& stack) {
    OpenPage(player::MakePage(player::kPageAlbum, Request(menu, player::kPageAlbum)), player::kAlbumPageTemplate, menu,
             stack, {.show = false, .activate = false});
}

}  // namespace

// Asks for the menu buttons back even if the page was already hidden. When another page is shown
// right after, ShowTop posts SW_HIDE behind this SW_SHOW; posted messages keep their order, so the
// hide is handled last.
void HideMenuPage(CListBase& page) {
    if (page.IsWindowVisible()) page.ShowWindow(SW_HIDE);
    player::dialogs::PostToMainDialog(UM_SHOW_MENU_BUTTONS, SW_SHOW);
}

MainMenu::MainMenu(kvwin::Wnd* parent) : CNamedPage(kTemplate, L"MainMenu", parent) {}

void MainMenu::HidePage() { HideMenuPage(*this); }

// Handles ids 101 to 107 and ignores others. The pages opened here are pushed onto the main stack,
// and the menu stays in that stack, hidden, rather than being destroyed.
void MainMenu::OnButtonClick(int id) {
    CKarvonaPlayerDlg* main = MainDialog();
    switch (id) {
    case 101:
        if (main != nullptr) main->m_bHelpNotice = 0;
        OpenPage(player::MakePage(player::kPageSongClassify, Request(main, player::kPageSongClassify)),
                 player::kSongClassifyTemplate, main, MainMenuStack(), {.activate = false, .state = player::kMenuStateMain});
        break;
    case 102:
        OpenSongListPage(this, L"SongList\\MyAlbume", player::kSongListSongBook);
        break;
    case 103:
        OpenQueuePage(this, MainMenuStack());
        break;
    case 104:
        OpenSongListPage(this, L"SongList\\SingHistory", player::kSongListHistory);
        break;
    case 105:
        OpenAlbumPage(this, MainMenuStack());
        break;
    case 106:
        OpenPage(new CSeniorFun(L"CSeniorFunB", main), kSeniorFunDialogTemplate, main, MainMenuStack(),
                 {.activate = false, .state = player::kMenuStateMain});
        break;
    case 107: {
        CKarvonaPlayerApp* app = App();
        // The quit request is posted only while logged in; otherwise the player stays open and a
        // tip is shown for 3000 ms.
        if (app != nullptr && app->m_bLoggedIn != 0) {
            player::dialogs::PostToMainDialog(UM_QUIT_PLAYER, 1);
        } else {
            // With no application object the simplified Chinese text is used. With one, language 1
            // gives simplified and other values give traditional.
            const bool chinese = app == nullptr || app->m_settings.language == kChinese;
            ShowTipText(player::kNoticeTextItem, kLoginTipMs, chinese ? L"请先登录!" : L"請先登陸!", kLoginTipColour);
        }
        break;
    }
    default:
        break;
    }
}

CMenuSingCtrlDlg::CMenuSingCtrlDlg(const std::wstring& windowName, kvwin::Wnd* parent)
    : CNamedPage(kTemplate, windowName, parent) {}

void CMenuSingCtrlDlg::HidePage() { HideMenuPage(*this); }

// Carries out the actions of both singing menus. The pages it opens go onto the singing stack,
// while the two main menu actions hand over to ShowMainMenu, which hides the top of that stack.
void CMenuSingCtrlDlg::Run(Action action) {
    CKarvonaPlayerDlg* main = MainDialog();
    CKarvonaPlayerApp* app = App();
    switch (action) {
    case Action::Stop:
        HideMenus();
        player::dialogs::PostToMainDialog(UM_STOP_SONG);
        break;
    case Action::RecordThisSong: {
        player::dialogs::PlayQueueView& queue = player::dialogs::ThePlayQueueView();
        const int kind = queue.CurrentKind();
        // A recording is queued only while the engine is playing, so a paused song does not count,
        // and not when the current entry is itself a recording.
        if (player::dialogs::EnginePlayState() != player::dialogs::kEnginePlaying || kind == player::dialogs::kNoCurrentEntry ||
            kind == player::dialogs::kEntryRecording)
            break;
        int keyChoice = 0;
        // The key choice stays 0 unless the tone state is known.
        if (app != nullptr && app->m_toneState.known != 0) keyChoice = app->ShowKeyChoice();
        // Comes before the stop is posted, because the new entry is built from the current entry's
        // song and should be first in the queue when the main dialog handles the stop.
        queue.InsertRecordingOfCurrentFirst(keyChoice);
        player::dialogs::PostToMainDialog(UM_STOP_SONG);
        break;
    }
    case Action::HideThenMainMenu:
        // HideMenus also sets the menu state to none and brings the main dialog to the front
        // before ShowMainMenu sets the state to main. The plain MainMenu action goes without these
        // steps.
        HideMenus();
        ShowMainMenu();
        break;
    case Action::Albums:
        OpenAlbumPage(this, SingMenuStack());
        break;
    case Action::Queue:
        HideMenus();
        OpenQueuePage(this, SingMenuStack());
        break;
    case Action::Tuning: {
        HideMenus();
        player::PageRequest request = Request(main, player::kPageTuningConsole);
        if (app != nullptr) {
            request.audioConfig = app->GetCurrentAudioConfig();
            // The current audio configuration is preferred and the default one fills in when there
            // is none.
            if (request.audioConfig == nullptr) request.audioConfig = app->GetDefaultAudioConfig();
        }
        OpenPage(player::MakePage(player::kPageTuningConsole, request), player::kTuningConsoleTemplate, main,
                 SingMenuStack(), {.state = player::kMenuStateMain, .title = karvo::copydata::kTuningConsoleTitle});
        break;
    }
    case Action::Background:
        OpenPage(player::MakePage(player::kPageBackgroundSettings, Request(main, player::kPageBackgroundSettings)),
                 player::kBackgroundSettingsTemplate, main, SingMenuStack(), {.activate = false, .state = player::kMenuStateSing});
        break;
    case Action::MainMenu:
        ShowMainMenu();
        break;
    }
}

CMenuSingPlay::CMenuSingPlay(kvwin::Wnd* parent) : CMenuSingCtrlDlg(L"CMenuSingCtrlDlgC", parent) {}

void CMenuSingPlay::OnButtonClick(int id) {
    // The same id means different things on the two singing menus: 102 records the song here but
    // leads to the main menu in CMenuSingPlay1.
    static constexpr Button kButtons[] = {
        {101, Action::Stop},   {102, Action::RecordThisSong}, {103, Action::HideThenMainMenu}, {104, Action::Albums},
        {105, Action::Queue},  {106, Action::Tuning},         {107, Action::Background},       {108, Action::MainMenu},
    };
    for (const Button& button : kButtons) {
        // The first match ends the search, and an id missing from the table does nothing.
        if (button.id == id) return Run(button.action);
    }
}

CMenuSingPlay1::CMenuSingPlay1(kvwin::Wnd* parent) : CMenuSingCtrlDlg(L"CMenuSingCtrlDlgD", parent) {}

void CMenuSingPlay1::OnButtonClick(int id) {
    // Has no record action, since this is the menu opened for recordings. The later actions move
    // up by one id: Albums is 103 here and 104 in CMenuSingPlay.
    static constexpr Button kButtons[] = {
        {101, Action::Stop},  {102, Action::HideThenMainMenu}, {103, Action::Albums},     {104, Action::Queue},
        {105, Action::Tuning}, {106, Action::Background},      {107, Action::MainMenu},
    };
    for (const Button& button : kButtons) {
        if (button.id == id) return Run(button.action);
    }
}
