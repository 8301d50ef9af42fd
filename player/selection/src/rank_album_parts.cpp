#include "selection/rank_album_parts.h"

#include "player/neighbours/page_makers.h"
#include "selection/album/my_album_dlg.h"
#include "selection/background/bk_of_song_set_dlg.h"
#include "selection/rank/rank_pages.h"

namespace player::selection {

INT_PTR RunBackgroundChooser(kvwin::Wnd* parent) {
    CBKOfSongSetDlg chooser(L"CDlgBKSel", parent);
    return chooser.DoModal();
}

void RegisterRankAndAlbumPages() {
    RegisterPageMaker(kPageBackgroundSettings, [](const PageRequest& request) -> CListBase* {
        return new CBKOfSongSetDlg(request.windowName.empty() ? kPageBackgroundSettings : request.windowName,
                                   request.parent);
    });
    RegisterPageMaker(kPageAlbum, [](const PageRequest& request) -> CListBase* { return new CMyAlbumDlg14(request.parent); });
    RegisterPageMaker(kPageRankList, [](const PageRequest& request) -> CListBase* { return new CRankList(request.parent); });
}

}  // namespace player::selection
