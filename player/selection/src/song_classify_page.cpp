/*
 * Turns a click on a category page into the page it leads to. A constant table maps each button id
 * to an action with its kind, picture and title, and OnButtonClick looks the id up and switches on
 * the action. Song and singer lists open through their own openers; category pages, the search
 * dialogs and the rank list go onto the main menu's page stack. Category pages are all this one
 * class, told apart by window name, so a new button usually needs just a table row.
 */
#include "selection/song_classify_page.h"

#include "dialogs/menu_pages.h"
#include "dialogs/menus.h"
#include "dialogs/multi_dlg_list.h"
#include "player/karvona_player_dlg.h"
#include "player/neighbours/menus.h"
#include "player/neighbours/page_makers.h"
#include "selection/search_dialogs.h"
#include "selection/song_openers.h"

namespace selection {

namespace {

using A = ClassButton;

// The columns depend on the action. Song and singer pages use kind, picture and title; kClassPage
// keeps the window name of the page to open in the picture column; the remaining actions use the
// id and action alone. Ids must be unique, since the lookup stops at the first match.
constexpr ClassButton kButtons[] = {
    {103, A::kSongPage, 9, L"SongList\\新歌抢唱", L"点歌 - 新歌抢唱"},
    {104, A::kSongPage, 10, L"SongList\\本月劲榜", L"点歌 - 本月劲榜"},
    {105, A::kSongPage, 1, L"SongList\\金曲排行", L"点歌 - 金曲排行"},
    {106, A::kClassPage, 0, L"CategoryYuYan", nullptr},
    {107, A::kClassPage, 0, L"SingerCategory", nullptr},
    {108, A::kClassPage, 0, L"CMOSCategoryDlg", nullptr},
    {109, A::kClassPage, 0, L"CMSearchSongDlg", nullptr},
    {201, A::kSongPage, 12, L"Languageorder\\国语", L"点歌 - 语言点歌 - 国语"},
    {202, A::kSongPage, 14, L"Languageorder\\粤语", L"点歌 - 语言点歌 - 粤语"},
    {203, A::kSongPage, 13, L"Languageorder\\闽南语", L"点歌 - 语言点歌 - 台语"},
    {204, A::kSongPage, 18, L"Languageorder\\其他", L"点歌 - 语言点歌 - 其他"},
    {401, A::kSingerPage, 1, L"SongerList\\大陆男歌手", L"点歌 - 歌星点歌 - 大陆男歌手"},
    {402, A::kSingerPage, 2, L"SongerList\\大陆女歌手", L"点歌 - 歌星点歌 - 大陆女歌手"},
    {403, A::kSingerPage, 3, L"SongerList\\港台男歌手", L"点歌 - 歌星点歌 - 港台男歌手"},
    {404, A::kSingerPage, 4, L"SongerList\\港台女歌手", L"点歌 - 歌星点歌 - 港台女歌手"},
    {405, A::kSingerPage, 5, L"SongerList\\团体组合", L"点歌 - 歌星点歌 - 组合"},
    {406, A::kSingerPage, 6, L"SongerList\\其他", L"点歌 - 歌星点歌 - 其他"},
    {501, A::kSongPage, 8, L"ordersong_category\\校园", L"歌曲 - 点歌 - 校园"},
    {502, A::kSongPage, 3, L"ordersong_category\\情歌", L"歌曲 - 点歌 - 情歌"},
    {503, A::kSongPage, 4, L"ordersong_category\\民歌", L"歌曲 - 点歌 - 民歌"},
    {504, A::kSongPage, 6, L"ordersong_category\\舞曲", L"歌曲 - 点歌 - 舞曲"},
    {505, A::kSongPage, 7, L"ordersong_category\\RAP", L"歌曲 - 点歌 - RAP"},
    {506, A::kSongPage, 5, L"ordersong_category\\怀旧", L"歌曲 - 点歌 - 怀旧"},
    {601, A::kPinyinSongs, 0, nullptr, nullptr},
    {602, A::kZishu, 0, nullptr, nullptr},
    {603, A::kPinyinSingers, 0, nullptr, nullptr},
    {604, A::kBihua, 0, nullptr, nullptr},
    {702, A::kRankList, 0, nullptr, nullptr},
    {110, A::kBack, 0, nullptr, nullptr},
    {205, A::kBack, 0, nullptr, nullptr},
    {407, A::kBack, 0, nullptr, nullptr},
    {507, A::kBack, 0, nullptr, nullptr},
    {605, A::kBack, 0, nullptr, nullptr},
    {703, A::kBack, 0, nullptr, nullptr},
    {1000, A::kBack, 0, nullptr, nullptr},
};

// The rank list is the rank lists' page, found by its window name.
constexpr UINT kRankListTemplate = 110;
constexpr const wchar_t* kRankListPage = L"CRankList";

kvwin::Wnd* MainWindow() { return GetMainDialog(); }

// The shared way onto the main menu's stack, so that each page opened here gets the same stack,
// activation and menu state.
void OpenOnMainStack(CListBase* page, UINT templateId, kvwin::Wnd* parent) {
    OpenPage(page, templateId, parent, MainMenuStack(), {.activate = false, .state = player::kMenuStateMain});
}

}  // namespace

// Returns null for an id that is not in the table, which lets OnButtonClick ignore other controls.
// The pointer refers to constant data and stays valid.
const ClassButton* FindClassButton(int id) {
    for (const ClassButton& button : kButtons) {
        if (button.id == id) return &button;
    }
    return nullptr;
}

// The template is the same for each category page; the window name decides which one appears.
// Button 107, for example, opens the page named SingerCategory.
void OpenClassPage(const std::wstring& windowName) {
    OpenOnMainStack(new CSongClassifyPage(windowName, MainWindow()), kSongClassifyTemplate, MainWindow());
}

CSongClassifyPage::CSongClassifyPage(const std::wstring& windowName, kvwin::Wnd* parent)
    : CNamedPage(SelectionTemplate(kSongClassifyTemplate), windowName, parent) {}

BOOL CSongClassifyPage::OnInitDialog() {
    CNamedPage::OnInitDialog();
    // Disabled so that it takes no mouse or keyboard input; a page without this control is
    // accepted.
    if (kvwin::Wnd* control = GetDlgItem(10000)) control->EnableWindow(FALSE);
    return TRUE;
}

void CSongClassifyPage::HidePage() { HideMenuPage(*this); }

void CSongClassifyPage::OnButtonClick(int id) {
    const ClassButton* button = FindClassButton(id);
    if (button == nullptr) return;
    switch (button->action) {
    case A::kSongPage:
        // The empty keyword leaves the kind alone to select the songs: button 103 asks for kind 9.
        OpenSongListPage(this, button->kind, L"", button->image, button->title);
        break;
    case A::kSingerPage:
        OpenSingerListPage(this, button->kind, L"", button->image, button->title);
        break;
    case A::kClassPage:
        // Here the picture column holds a window name, not a picture.
        OpenClassPage(button->image);
        break;
    case A::kPinyinSongs:
    case A::kPinyinSingers: {
        auto* dialog = new CMSSPinyinDlg(L"CMSSPinYinDlg", this);
        // One dialog class serves both pinyin searches, so the mode is set before the dialog
        // opens.
        dialog->SetMode(button->action == A::kPinyinSongs ? kPinyinSongMode : kPinyinSingerMode);
        OpenOnMainStack(dialog, kPinyinTemplate, MainWindow());
        break;
    }
    case A::kZishu:
        OpenOnMainStack(new CMSSZishuDlg(L"CMSSZiShuDlg", MainWindow()), kZishuTemplate, MainWindow());
        break;
    case A::kBihua:
        OpenOnMainStack(new CMSSBihuaDlg(L"CMSSBihuaDlg", MainWindow()), kBihuaTemplate, MainWindow());
        break;
    case A::kRankList: {
        // The rank list page is made by name through MakePage, so this code needs no knowledge of
        // its class.
        player::PageRequest request;
        request.parent = MainWindow();
        request.windowName = kRankListPage;
        OpenOnMainStack(player::MakePage(kRankListPage, request), kRankListTemplate, MainWindow());
        break;
    }
    case A::kBack:
        ClosePage();   // deletes this page once the click's handler has returned
        break;
    }
}

}  // namespace selection
