// The network results of the main and song services (PlayerNetResultCallback) and the
// announcement of finished uploads as albums: the NetResults the program installs
// (neighbours.h). The callback runs on network threads and touches no window and no page:
// it copies what a result holds, queues the copy and posts UM_NET_RESULTS to the main
// dialog, whose window thread (DeliverPosted) gives each copy to the page open then, or
// frees it when none is:
// - song rows (2504 song book, 2507 history, 30000 song list) as SongRecords to
//   SongSelection::StoreSongListPage with the main dialog's m_pListPage, then UM_LIST_DATA
//   to that page; a failure as UM_NET_ERROR (2504, 2507) or UM_LIST_DATA (0, 1) (30000);
// - singer rows (30003) to SongSelection::StoreSingerListPage, a failure to
//   SongSelection::SingerListFailed;
// - album pages (2549) sent to m_pAlbumDlg as UM_ALBUM_LIST (the page frees the rows);
//   a deleted album (2550, and 6312, the answer to DeleteAlbumInfo) posted to it as
//   UM_ALBUM_DELETED with the code; an announced recording as UM_ALBUM_ADDED;
// - a song book addition (2502) as UM_NET_ERROR 2, 3 or 7 to the main dialog.
// The scene replies (5603, 5605) go to the scene files on the network thread itself.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kvwin/types.h"
#include "player/album_info.h"
#include "player/neighbours/net_results.h"
#include "player/neighbours/song_selection.h"

class SongRecord;
class CListBase;

namespace player {

class CSceneFiles;

// What the album announcement uses of the upload queue (CUploadManager); each call takes
// the queue's lock itself.
class UploadQueueView {
public:
    virtual ~UploadQueueView() = default;
    // A copy of the recording whose uploading flag is set; none when no upload runs.
    virtual std::optional<AlbumUpload> GetCurrentUpload() = 0;
    // Its uploading flag and FileUploadPackets become 0.
    virtual void ClearUploading(const std::wstring& fileKey) = 0;
    virtual void Save() = 0;
    // Removes the recording's local files and its record.
    virtual void DeleteRecord(const std::wstring& fileKey) = 0;
    virtual void SetBusy(bool busy) = 0;
    virtual void RunUploadQueue() = 0;
};

// Where pages of rows go on the window thread: by default the song selection's caches
// (SongSelection::StoreSongListPage, StoreSingerListPage, SingerListFailed); tests hand in
// their own.
class ListPageStore {
public:
    virtual ~ListPageStore() = default;
    virtual void StoreSongRows(const std::vector<SongRecord>& rows, CListBase* listPage) = 0;
    virtual void StoreSingerRows(const std::vector<SingerRecord>& rows, int currentPage) = 0;
    virtual void SingerRowsFailed() = 0;
};

std::shared_ptr<ListPageStore> NewSongSelectionStore();

// The windows a result goes to, read on the window thread when it is delivered.
struct ResultTargets {
    HWND mainDialog = nullptr;
    CListBase* listPage = nullptr;   // the page that takes list data, and its window
    HWND listPageWindow = nullptr;
    HWND albumDialog = nullptr;      // the open album page
};

struct NetResultsParts {
    std::shared_ptr<UploadQueueView> uploads;    // none: the recording's (Recording::AlbumUploads)
    std::shared_ptr<ListPageStore> pages;        // none: NewSongSelectionStore()
    std::shared_ptr<CSceneFiles> scene;          // none: the application's, made on first use
    // Sends the announcement (CMainInterface::KPSAddAlbumInfo); none: the application's main
    // interface.
    std::function<void(KPS_IAddAlbumInfo&)> announce;
    // The window results are handed to (UM_NET_RESULTS); none: the main dialog.
    std::function<HWND()> resultWindow;
};

// The network results with what they reach; the window that takes UM_NET_RESULTS calls
// DeliverPosted.
class PlayerNetResults : public NetResults {
public:
    // The announcement is repeated after a refusal up to this many answers in all; the
    // recording and its files then stay for the next start.
    static constexpr int kAnnounceAttempts = 10;

    // The copies waiting, each to the targets read just before it: what one delivery runs
    // (a page's handler, a cache's store) may close a page the next one would reach.
    virtual void Deliver(const std::function<ResultTargets()>& targets) = 0;
};

std::unique_ptr<PlayerNetResults> NewPlayerNetResults(NetResultsParts parts = {});

}  // namespace player
