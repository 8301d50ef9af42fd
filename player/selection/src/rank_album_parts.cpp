#include "selection/rank_album_parts.h"

#include <utility>
#include <vector>

#include "player/neighbours/page_makers.h"
#include "selection/album/my_album_dlg.h"
#include "selection/background/bk_of_song_set_dlg.h"
#include "selection/rank/rank_pages.h"
#include "singing/score_detail_file.h"
#include "singing/wnd_score_static.h"

namespace selection {

INT_PTR RunBackgroundChooser(kvwin::Wnd* parent) {
    CBKOfSongSetDlg chooser(L"CDlgBKSel", parent);
    return chooser.DoModal();
}

void RunScorePanel(CSongsRankList& list, const std::wstring& detailPath) {
    std::vector<ScoreRecord> records;
    ScoreDetail detail;
    ScoreDetailHeader header;
    ScoreSummary summary;
    // A file that cannot be read shows the panel without records. The records carry their
    // own count: a header whose count the reader refused (below 1, 10,000 or more) reads
    // none, and the panel is told none.
    ReadScoreDetailFile(detailPath, records, detail, header, summary);
    CWndScoreStatic panel(&list, L"CScoreDetailWnd");
    panel.SetScoreRecords(std::move(records), summary, header.lowestNote, header.highestNote);
    panel.DoModal();
}

void RegisterRankAndAlbumPages() {
    CSongsRankList::SetScorePanel(RunScorePanel);
    player::RegisterPageMaker(player::kPageBackgroundSettings, [](const player::PageRequest& request) -> CListBase* {
        return new CBKOfSongSetDlg(request.windowName.empty() ? player::kPageBackgroundSettings : request.windowName,
                                   request.parent);
    });
    player::RegisterPageMaker(player::kPageAlbum,
                              [](const player::PageRequest& request) -> CListBase* { return new CMyAlbumDlg14(request.parent); });
    player::RegisterPageMaker(player::kPageRankList,
                              [](const player::PageRequest& request) -> CListBase* { return new CRankList(request.parent); });
}

}  // namespace selection
