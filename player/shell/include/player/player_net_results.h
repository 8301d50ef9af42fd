// The network results of the main and song services (PlayerNetResultCallback) and the
// announcement of finished uploads as albums: the NetResults the program installs
// (neighbours.h). The callback runs on network threads and touches no window and no page:
// it copies what a result holds and hands the copy to the main dialog's thread, which gives
// it to the page open then or drops it.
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

struct SongInfoRecord;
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

// Where pages of rows go on the window thread: the song list page's cache
// (StoreSongListPage, with the play queue's SongRecord of each row) and the singer list
// page's (StoreSingerListPage).
class ListPageStore {
public:
    virtual ~ListPageStore() = default;
    // True when the page was stored.
    virtual bool StoreSongRows(const std::vector<SongInfoRecord>& rows, CListBase* listPage) = 0;
    virtual void StoreSingerRows(const std::vector<SingerRecord>& rows, int currentPage) = 0;
};

// The singer rows to the song selection's cache; the song rows nowhere until the play
// queue's song record is there to hold them.
std::shared_ptr<ListPageStore> NewSongSelectionStore();

// The windows a result goes to, read on the window thread when it is delivered.
struct ResultTargets {
    HWND mainDialog = nullptr;
    CListBase* listPage = nullptr;   // the page that takes list data, and its window
    HWND listPageWindow = nullptr;
    HWND albumDialog = nullptr;      // the open album page
    HWND mainMenuTop = nullptr;      // the top page of the main-menu stack
};

struct NetResultsParts {
    std::shared_ptr<UploadQueueView> uploads;    // none: nothing is announced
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

    virtual void Deliver(const ResultTargets& targets) = 0;
};

std::unique_ptr<PlayerNetResults> NewPlayerNetResults(NetResultsParts parts = {});

}  // namespace player
