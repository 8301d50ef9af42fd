#include "selection/rank_album_parts.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "player/neighbours/page_makers.h"
#include "selection/album/my_album_dlg.h"
#include "selection/background/bk_of_song_set_dlg.h"
#include "selection/rank/rank_pages.h"
#include "singing/score_detail_file.h"
#include "singing/wnd_score_static.h"

namespace player::selection {

INT_PTR RunBackgroundChooser(kvwin::Wnd* parent) {
    CBKOfSongSetDlg chooser(L"CDlgBKSel", parent);
    return chooser.DoModal();
}

void RunScorePanel(CSongsRankList& list, const std::wstring& detailPath) {
    std::vector<ScoreRecord> records;
    ScoreDetail detail;
    ScoreDetailHeader header;
    ScoreSummary summary;
    if (!ReadScoreDetailFile(detailPath, records, detail, header, summary)) return;
    // The header's count only with the records it counts: none when the reader read none.
    records.resize(std::size_t(records.empty() ? 0 : std::clamp(header.count, 0, int(records.size()))));
    CWndScoreStatic panel(&list, L"CScoreDetailWnd");
    panel.SetScoreRecords(std::move(records), summary, header.lowestNote, header.highestNote);
    panel.DoModal();
}

void RegisterRankAndAlbumPages() {
    CSongsRankList::SetScorePanel(RunScorePanel);
    RegisterPageMaker(kPageBackgroundSettings, [](const PageRequest& request) -> CListBase* {
        return new CBKOfSongSetDlg(request.windowName.empty() ? kPageBackgroundSettings : request.windowName,
                                   request.parent);
    });
    RegisterPageMaker(kPageAlbum, [](const PageRequest& request) -> CListBase* { return new CMyAlbumDlg14(request.parent); });
    RegisterPageMaker(kPageRankList, [](const PageRequest& request) -> CListBase* { return new CRankList(request.parent); });
}

}  // namespace player::selection
