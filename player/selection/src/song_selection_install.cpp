/*
 * Connects song selection to the player. It provides the one object behind the player's song
 * selection interface, which mostly forwards to this module's functions, and registers makers that
 * build pages from a request. InstallSongSelection does all of this and must run before the player
 * asks for any of these pages.
 */
#include "selection/song_selection_install.h"

#include <memory>
#include <utility>

#include "kvwin/control_codes.h"
#include "player/karvona_player_app.h"
#include "player/neighbours/page_makers.h"
#include "selection/album/recording_parts.h"
#include "selection/letter/dlg_user_sel.h"
#include "selection/queue_list_page.h"
#include "selection/rank/rank_store.h"
#include "selection/rank_album_parts.h"
#include "selection/singer_list_page.h"
#include "selection/song_classify_page.h"
#include "selection/song_list_page.h"
#include "uikit/kit_utilities.h"

namespace selection {

namespace {

// The one song selection the shell talks to: the list page caches, the background chooser,
// the ring tone's letter choice and the scored songs kept for the rank lists.
class SelectionNeighbour : public player::SongSelection {
public:
    // The kept scores are read as soon as the object is built, so KeepScoredSong adds to a loaded
    // store.
    SelectionNeighbour() : m_store(GetExeFolder()) { m_store.Load(); }

    // The namespace must be written out here and in the store methods below: the member hides the
    // free function of the same name.
    INT_PTR RunBackgroundChooser(kvwin::Wnd* parent) override { return selection::RunBackgroundChooser(parent); }
    int RunLetterChoice(kvwin::Wnd* parent) override {
        CDlgUserSel letters(parent);
        // The dialog's result is not looked at; the answer is whatever Choice holds once it has
        // closed.
        letters.DoModal();
        return letters.Choice();
    }
    void KeepScoredSong(const player::ScoreResult& result) override {
        CKarvonaPlayerApp* app = GetPlayerApp();
        // Without the app object the score is still kept, under an empty user id.
        m_store.Keep(result, app != nullptr ? app->m_strUserID : std::wstring());
    }
    void StoreSongListPage(const std::vector<SongRecord>& rows, CListBase* listPage) override {
        selection::StoreSongListPage(rows, listPage);
    }
    void StoreSingerListPage(const std::vector<player::SingerRecord>& rows, int currentPage) override {
        selection::StoreSingerListPage(rows, currentPage);
    }
    // No rows is how the singer page hears that its request failed.
    void SingerListFailed() override { selection::StoreSingerListPage({}, 0); }

private:
    RankStore m_store;
};

CListBase* MakeClassPage(const player::PageRequest& request) {
    return new CSongClassifyPage(request.windowName.empty() ? player::kPageSongClassify : request.windowName,
                                 request.parent);
}

// Always uses the fixed window name, whatever the request carries. A list mode of 0 leaves the
// page's own mode in place. The maker starts no query, and it keeps no hold on the new page, which
// passes to the caller.
CListBase* MakeSongListPage(const player::PageRequest& request) {
    auto* page = new CSongListPage(player::kPageSongList, request.parent);
    if (request.listMode != 0) page->SetListMode(request.listMode);
    if (!request.titleImage.empty()) page->SetTypeImage(request.titleImage);
    return page;
}

CListBase* MakeQueuePage(const player::PageRequest& request) {
    // The fallback is the same window name that OpenSingerListPage gives its page.
    auto* page = new CDlgMissonList(request.windowName.empty() ? L"CSingerListPage" : request.windowName, request.parent);
    if (!request.titleImage.empty()) page->SetTypeImage(request.titleImage);
    page->SetListMode(request.listMode);
    page->SetEntries(request.entries);
    // Comes last, when the mode and the entries are both in place.
    page->ResetPages();
    return page;
}

}  // namespace

void InstallSongSelection(player::Neighbours& parts) {
    // The parts object owns the selection from here; one installed earlier would be replaced.
    parts.songSelection = std::make_unique<SelectionNeighbour>();
    player::RegisterPageMaker(player::kPageSongClassify, MakeClassPage);
    player::RegisterPageMaker(player::kPageSongList, MakeSongListPage);
    player::RegisterPageMaker(player::kPageQueue, MakeQueuePage);
    selection::RegisterRankAndAlbumPages();
    selection::InstallRecordingParts();
}

}  // namespace selection
