#include "selection/rank_album_parts.h"

#include <memory>
#include <utility>

#include "player/karvona_player_app.h"
#include "player/neighbours/page_makers.h"
#include "selection/album/my_album_dlg.h"
#include "selection/background/bk_of_song_set_dlg.h"
#include "selection/rank/rank_pages.h"
#include "selection/rank/rank_store.h"
#include "uikit/kit_utilities.h"

namespace player::selection {

namespace {

class RankAndAlbumSelection : public SongSelection {
public:
    explicit RankAndAlbumSelection(std::unique_ptr<SongSelection> lists)
        : m_lists(std::move(lists)), m_store(GetExeFolder()) {
        m_store.Load();
    }
    INT_PTR RunBackgroundChooser(kvwin::Wnd* parent) override { return selection::RunBackgroundChooser(parent); }
    void StoreSongListPage(const std::vector<SongRecord>& rows, CListBase* listPage) override {
        if (m_lists) m_lists->StoreSongListPage(rows, listPage);
    }
    void StoreSingerListPage(const std::vector<SingerRecord>& rows, int currentPage) override {
        if (m_lists) m_lists->StoreSingerListPage(rows, currentPage);
    }
    void KeepScoredSong(const ScoreResult& result) override {
        CKarvonaPlayerApp* app = GetPlayerApp();
        m_store.Keep(result, app != nullptr ? app->m_strUserID : std::wstring());
        if (m_lists) m_lists->KeepScoredSong(result);
    }

private:
    std::unique_ptr<SongSelection> m_lists;
    RankStore m_store;
};

}  // namespace

INT_PTR RunBackgroundChooser(kvwin::Wnd* parent) {
    CBKOfSongSetDlg chooser(L"CDlgBKSel", parent);
    return chooser.DoModal();
}

void AddRankAndAlbumParts(Neighbours& parts) {
    parts.songSelection = std::make_unique<RankAndAlbumSelection>(std::move(parts.songSelection));
    RegisterPageMaker(kPageBackgroundSettings, [](const PageRequest& request) -> CListBase* {
        return new CBKOfSongSetDlg(request.windowName.empty() ? kPageBackgroundSettings : request.windowName,
                                   request.parent);
    });
    RegisterPageMaker(kPageAlbum, [](const PageRequest& request) -> CListBase* { return new CMyAlbumDlg14(request.parent); });
    RegisterPageMaker(kPageRankList, [](const PageRequest& request) -> CListBase* {
        return new CRankList(request.parent);
    });
}

}  // namespace player::selection
