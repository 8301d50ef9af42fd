/*
 * Opens the song and singer list pages from a query. Each opener prepares the page, creates its
 * window, pushes it on the main menu stack and only then starts the request. Until the window
 * exists a unique_ptr owns the page, so a failed Create destroys it and the caller gets null.
 */
#include "selection/song_openers.h"

#include <memory>

#include "dialogs/multi_dlg_list.h"
#include "player/karvona_player_dlg.h"
#include "selection/singer_list_page.h"
#include "selection/song_list_page.h"

namespace selection {

namespace {

struct Chart {
    int kind;
    const wchar_t* image;
};
// Kinds with a picture of their own. OpenSongQuery leaves the picture alone for a kind not listed
// here.
constexpr Chart kCharts[] = {{1, L"SongList\\金曲排行"}, {9, L"SongList\\新歌抢唱"}, {10, L"SongList\\本月劲榜"}};

}  // namespace

void OpenSongQuery(CSongListPage& page, int kind, const std::wstring& text) {
    for (const Chart& chart : kCharts) {
        if (chart.kind != kind) continue;
        // This runs after the opener's SetTypeImage, so for a listed kind the chart's picture is
        // the one set last.
        if (UIImageDef* image = page.FindImage(L"SongList\\TypeImage")) image->src = chart.image;
    }
    page.Query(kind, text);
}

CSongListPage* OpenSongListPage(kvwin::Wnd* opener, int kind, const std::wstring& keyword,
                                const std::wstring& typeImage, const std::wstring& title) {
    auto page = std::make_unique<CSongListPage>(L"CSongListPage", opener);
    if (!typeImage.empty()) page->SetTypeImage(typeImage);
    page->SetTitle(title);
    if (!page->Create(kSongListTemplate, opener)) return nullptr;
    CSongListPage* shown = page.release();   // the stack owns it from here
    // The reply finds the page only once it is the main dialog's list page.
    if (CKarvonaPlayerDlg* main = GetMainDialog()) main->m_pListPage = shown;
    MainMenuStack().Push(shown);
    OpenSongQuery(*shown, kind, keyword);
    return shown;
}

CSingerListPage* OpenSingerListPage(kvwin::Wnd* opener, int kind, const std::wstring& keyword,
                                    const std::wstring& typeImage, const std::wstring& title) {
    auto page = std::make_unique<CSingerListPage>(L"CSingerListPage", opener);
    if (!typeImage.empty()) page->SetTypeImage(typeImage);
    // The cache is not a member of the page, so it is emptied here before the new query can meet
    // rows of an earlier one.
    SingerPageCache().Clear();
    page->SetQuery(kind, keyword);
    page->SetTitle(title);
    if (!page->Create(kSingerListTemplate, opener)) return nullptr;
    CSingerListPage* shown = page.release();
    MainMenuStack().Push(shown);
    shown->StartQuery();
    return shown;
}

}  // namespace selection
