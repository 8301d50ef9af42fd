// PlayerNetResultCallback's work: on the network thread each result is copied and queued,
// and the main dialog is woken; on the window thread the queue is emptied into the pages
// and dialogs open at that moment. A page that closed meanwhile is never touched, and a
// copy nobody takes is freed with the queue.
#include "player/player_net_results.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <variant>

#include "karvonet/main_interface.h"
#include "karvonet/song_records.h"
#include "kvwin/queue.h"
#include "kvwin/window_api.h"
#include "player/karvona_player_app.h"
#include "player/karvona_player_dlg.h"
#include "player/main_dialog_messages.h"
#include "player/neighbours/neighbours.h"
#include "player/scene_files.h"
#include "player/song_record.h"
#include "uikit/kit_utilities.h"
#include "uikit/list_base.h"

namespace player {

namespace {

// OnNetResult() sorts by these numbers and by the two scene events; a result with another number
// is ignored.
constexpr int kEventAddToSongBook = 2502;
constexpr int kEventSongBookPage = 2504;
constexpr int kEventHistoryPage = 2507;
constexpr int kEventAlbumPage = 2549;
constexpr int kEventDeleteAlbum = 2550;
constexpr int kEventDeleteAlbumInfo = 6312;   // what DeleteAlbumInfo is answered with
constexpr int kEventAnnounceAlbum = 6302;
constexpr int kEventSongList = 30000;
constexpr int kEventSingerList = 30003;
// These two codes are not treated as plain failures: this one gets a tip of its own, and the next
// counts as an accepted announcement.
constexpr int kResultAlreadyInSongBook = -2246;
constexpr int kResultAlbumAlreadyThere = -143;

// Tip codes of UM_NET_ERROR.
constexpr WPARAM kTipNoResults = 1;
constexpr WPARAM kTipSongBookAdded = 2;
constexpr WPARAM kTipSongBookFailed = 3;
constexpr WPARAM kTipAlreadyInSongBook = 7;

// The service is given a moment after an accepted announcement before the next upload
// starts, and after a refusal before it is asked again.
constexpr auto kAfterAcceptance = std::chrono::milliseconds(100);
// Both waits sleep on the thread that brought the answer, so that thread does nothing else
// meanwhile.
constexpr auto kBeforeRepeat = std::chrono::milliseconds(200);

void Trace(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// The event travels with the rows because delivery treats a song list differently from the song
// book and the history.
struct SongRows {
    int event = 0;
    int code = 0;
    std::vector<SongRecord> rows;
};
struct SingerRows {
    int code = 0;
    std::vector<SingerRecord> rows;
};
struct AlbumList {
    int code = 0;
    std::vector<AlbumMicRecord> rows;
};
struct AlbumDeleted {
    int code = 0;
};
struct SongBookAddition {
    int code = 0;
};
// Carries nothing: the upload it belongs to is looked up again on delivery.
struct AlbumAccepted {};
using Handed = std::variant<SongRows, SingerRows, AlbumList, AlbumDeleted, SongBookAddition, AlbumAccepted>;

// Looks up the song selection on each call instead of keeping a reference, so it follows whatever
// part is installed.
class SongSelectionStore : public ListPageStore {
public:
    void StoreSongRows(const std::vector<SongRecord>& rows, CListBase* listPage) override {
        TheSongSelection().StoreSongListPage(rows, listPage);
    }
    void StoreSingerRows(const std::vector<SingerRecord>& rows, int currentPage) override {
        TheSongSelection().StoreSingerListPage(rows, currentPage);
    }
    void SingerRowsFailed() override { TheSongSelection().SingerListFailed(); }
};

// OnNetResult() and what it calls run on network threads, Deliver() and the DeliverOne() overloads
// on the window thread. The two sides meet in m_handed, under m_lock. m_parts is settled in the
// constructor and not reassigned later, so it is read without the lock.
class NetResultsImpl : public PlayerNetResults {
public:
    explicit NetResultsImpl(NetResultsParts parts) : m_parts(std::move(parts)) {
        // Pages and result window get defaults here, so later code uses them unchecked. The other
        // parts may stay empty and are tested where they are used.
        if (!m_parts.pages) m_parts.pages = NewSongSelectionStore();
        if (!m_parts.resultWindow) m_parts.resultWindow = &GetMainDialogWindow;
    }

    // The data is the caller's and is read only during this call; what is needed later is copied
    // before the return. The answer is 0 for each event, known or not.
    int OnNetResult(void* data, int, int event, int code) override {
        switch (event) {
            case kEventAddToSongBook: Hand(SongBookAddition{code}); break;
            case kEventSongBookPage:
            case kEventHistoryPage:
            case kEventSongList: OnSongRows(data, event, code); break;
            case kEventAlbumPage: OnAlbumList(data, code); break;
            case kEventDeleteAlbum:
            case kEventDeleteAlbumInfo: Hand(AlbumDeleted{code}); break;
            case kEventSceneDownload:
            case kEventSceneVersion:
                // Scene replies skip the queue and are handled on this thread; HandleSceneReply()
                // takes the lock of the scene settings itself.
                if (std::shared_ptr<CSceneFiles> scene = Scene()) scene->HandleSceneReply(data, event, code);
                break;
            case kEventAnnounceAlbum: OnAnnounceAnswer(code); break;
            case kEventSingerList: OnSingerRows(data, code); break;
            default: break;
        }
        return 0;
    }

    void SubmitAlbumInfo() override {
        // A new submission gets the full number of attempts again, whatever was refused before.
        m_refusals = 0;
        Announce();
    }

    void DeliverPosted(CKarvonaPlayerDlg& dialog) override {
        // The dialog's pointers are read when the function is called, not when it is made, so each
        // item sees the pages open at that moment.
        Deliver([&dialog] {
            ResultTargets targets;
            targets.mainDialog = dialog.GetSafeHwnd();
            targets.listPage = dialog.m_pListPage;
            targets.listPageWindow = dialog.m_pListPage != nullptr ? dialog.m_pListPage->GetSafeHwnd() : nullptr;
            targets.albumDialog = dialog.m_pAlbumDlg != nullptr ? dialog.m_pAlbumDlg->GetSafeHwnd() : nullptr;
            return targets;
        });
    }

    void Deliver(const std::function<ResultTargets()>& targets) override {
        std::deque<Handed> handed;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            // The whole queue is taken at once and delivered without the lock. Network threads can
            // go on queueing, and a delivery that leads back to Hand() does not lock the mutex
            // twice. With two results and two messages, the first message may deliver both and the
            // second then finds nothing.
            handed.swap(m_handed);
        }
        for (Handed& item : handed) {
            // Asked for again before each item, because delivering the one before may have closed
            // a page.
            const ResultTargets now = targets();
            std::visit([&](auto& result) { DeliverOne(now, result); }, item);
        }
    }

private:
    // ---- network threads

    void OnSongRows(void* data, int event, int code) {
        SongRows copy{event, code, {}};
        if (code == 0) {
            const auto* rows = static_cast<const std::vector<SongInfoRecord>*>(data);
            // Success without rows is still handed over: the song book and history pages are told
            // even when they have nothing to show.
            if (rows == nullptr || rows->empty()) {
                Trace("无歌曲信息");
            } else {
                Trace("获取歌曲信息成功");
                copy.rows.reserve(rows->size());
                for (const SongInfoRecord& row : *rows) {
                    copy.rows.push_back(MakeSongRecord(row));
                    // Only a song book row is an entry the member can remove by its id.
                    if (event != kEventSongBookPage) copy.rows.back().m_nRowId = 0;
                }
            }
        }
        Hand(std::move(copy));
    }

    void OnAlbumList(void* data, int code) {
        AlbumList copy{code, {}};
        // The cast is only as good as the event number: data has to be a vector of this record
        // type. It is not read unless the code is 0.
        const auto* rows = static_cast<const std::vector<AlbumMicRecord>*>(data);
        if (code == 0 && rows != nullptr && !rows->empty()) {
            Trace("获取歌曲信息成功");
            copy.rows = *rows;
            for (AlbumMicRecord& row : copy.rows) row.ALBUMLEN.clear();
        }
        // An error or an empty answer goes on too, with no rows, so the album dialog learns the
        // code.
        Hand(std::move(copy));
    }

    void OnSingerRows(void* data, int code) {
        if (code != 0) {
            Hand(SingerRows{code, {}});
            return;
        }
        const auto* rows = static_cast<const std::vector<SingerInfoRecord>*>(data);
        // An empty success is dropped here, and delivery depends on it: it reads the first row
        // without a check.
        if (rows == nullptr || rows->empty()) return;
        SingerRows copy{code, {}};
        copy.rows.reserve(rows->size());
        for (const SingerInfoRecord& row : *rows)
            copy.rows.push_back({row.currentPage, row.pageTotal, row.SINGERNAME, row.SINGERNO});
        Hand(std::move(copy));
    }

    void OnAnnounceAnswer(int code) {
        // An album that is already there counts as accepted, so a repeated announcement ends the
        // upload instead of being refused until the attempts run out.
        if (code == 0 || code == kResultAlbumAlreadyThere) {
            Trace("添加专辑成功");
            std::this_thread::sleep_for(kAfterAcceptance);
            Hand(AlbumAccepted{});
            return;
        }
        std::printf("CmmType:%d Error %d\n", kEventAnnounceAlbum, code);
        std::fflush(stdout);
        // A service that keeps refusing is not asked for ever: the recording and its files
        // stay, and the next start announces it again.
        if (++m_refusals >= kAnnounceAttempts) return;
        std::this_thread::sleep_for(kBeforeRepeat);
        Trace("添加专辑2");
        Announce();
    }

    // The current upload is fetched anew on each attempt; if it has gone in the meantime, nothing
    // is sent and the repeats end.
    void Announce() {
        UploadQueueView* uploads = Uploads();
        if (uploads == nullptr) return;
        const std::optional<AlbumUpload> upload = uploads->GetCurrentUpload();
        if (!upload) return;
        KPS_AlbumInfo info;
        FillAlbumInfo(*upload, info);
        Trace("添加专辑");
        // A function given in the parts takes the place of the application's main interface. The
        // record is a local, so neither may keep its address after returning.
        if (m_parts.announce) {
            m_parts.announce(info);
        } else if (CKarvonaPlayerApp* app = GetPlayerApp(); app != nullptr && app->m_pMainInterface != nullptr) {
            app->m_pMainInterface->KPSAddAlbumInfo(&info);
        }
        // Cleared once the request has been made, without waiting for the service's answer.
        uploads->SetBusy(false);
    }

    void Hand(Handed item) {
        // Without a window there is nobody to deliver to, and the item is dropped before it is
        // queued.
        const HWND window = m_parts.resultWindow();
        if (window == nullptr) return;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            // Queued before the message is posted: the other way round, the window thread could
            // handle the message first, find nothing, and leave the item lying until the next
            // result.
            m_handed.push_back(std::move(item));
        }
        if (!::PostMessage(window, UM_NET_RESULTS, 0, 0)) {
            // The window is gone: nothing queued can be delivered any more.
            std::lock_guard<std::mutex> guard(m_lock);
            m_handed.clear();
        }
    }

    // A view given in the parts wins over the recording side's. Either way it may be null, so
    // callers test it.
    UploadQueueView* Uploads() { return m_parts.uploads ? m_parts.uploads.get() : TheRecording().AlbumUploads(); }

    // The scene object is made by the first scene reply and kept for later ones; the lock stops
    // two threads from making one each. If there is no application yet, nothing is stored and the
    // next reply tries again.
    std::shared_ptr<CSceneFiles> Scene() {
        if (m_parts.scene) return m_parts.scene;
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_appScene) {
            CKarvonaPlayerApp* app = GetPlayerApp();
            if (app == nullptr) return nullptr;
            m_appScene = std::make_shared<CSceneFiles>(CSceneFiles::Setup{
                GetExeFolder(), &app->m_settings.uiConfig.m_mainBK, app->m_pSongInterface, &GetMainDialogWindow});
        }
        return m_appScene;
    }

    // ---- window thread

    static void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        // A null handle means that the page or dialog is not open, and the message is dropped.
        if (window != nullptr) ::PostMessage(window, message, wParam, lParam);
    }

    // A failed history request posts tip 1 to the main dialog and UM_LIST_DATA with 0, 0 to the
    // page; a failed song list posts only UM_LIST_DATA with 0, 1. On success without rows the
    // history page still gets 0, 0, but a song list page gets no message.
    void DeliverOne(const ResultTargets& targets, SongRows& result) {
        const HWND page = targets.listPageWindow;
        const bool bookOrHistory = result.event != kEventSongList;
        if (result.code != 0) {
            if (bookOrHistory)
                Post(targets.mainDialog, UM_NET_ERROR, kTipNoResults, 0);
            else
                Post(page, UM_LIST_DATA, 0, 1);
        }
        const bool stored = result.code == 0 && !result.rows.empty() && targets.listPage != nullptr;
        // Stored before the message below goes out, so the page finds the rows when it handles it.
        if (stored) m_parts.pages->StoreSongRows(result.rows, targets.listPage);
        if (bookOrHistory || stored) Post(page, UM_LIST_DATA, 0, 0);
    }

    void DeliverOne(const ResultTargets&, SingerRows& result) {
        if (result.code == 0) {
            // The page number is taken from the first row and used for all of them; OnSingerRows()
            // has made sure that there is one.
            m_parts.pages->StoreSingerRows(result.rows, result.rows.front().page);
            return;
        }
        m_parts.pages->SingerRowsFailed();
    }

    void DeliverOne(const ResultTargets& targets, AlbumList& result) {
        // Tested before the sequence is made, since without a receiver nobody would free it.
        if (targets.albumDialog == nullptr || !::IsWindow(targets.albumDialog)) return;
        // The page frees the sequence. It lives on this thread, so it takes the message at
        // once and a page that closes before it could is no leak.
        auto* rows = new std::vector<AlbumMicRecord>(std::move(result.rows));
        ::SendMessage(targets.albumDialog, UM_ALBUM_LIST, reinterpret_cast<WPARAM>(rows), result.code);
    }

    void DeliverOne(const ResultTargets& targets, AlbumDeleted& result) {
        // A negative code becomes a huge unsigned WPARAM, so the receiver has to cast it back to
        // int.
        Post(targets.albumDialog, UM_ALBUM_DELETED, static_cast<WPARAM>(result.code), 0);
    }

    void DeliverOne(const ResultTargets& targets, SongBookAddition& result) {
        // Code 0 gives tip 2, -2246 gives tip 7 and anything else gives tip 3.
        const WPARAM tip = result.code == 0                          ? kTipSongBookAdded
                           : result.code == kResultAlreadyInSongBook ? kTipAlreadyInSongBook
                                                                     : kTipSongBookFailed;
        Post(targets.mainDialog, UM_NET_ERROR, tip, 0);
    }

    // The recording is registered: its record and files go and the next upload starts.
    void DeliverOne(const ResultTargets& targets, AlbumAccepted&) {
        // With no queue, or no current upload, the clean-up is skipped, but the album dialog is
        // still told below.
        if (UploadQueueView* queue = Uploads()) {
            UploadQueueView& uploads = *queue;
            if (const std::optional<AlbumUpload> upload = uploads.GetCurrentUpload()) {
                uploads.ClearUploading(upload->fileKey);
                if (upload->videoPath.empty()) uploads.Save();
                uploads.DeleteRecord(upload->fileKey);
            }
            // Cleared before the queue runs, because the main dialog's OnUploadQueue() starts
            // nothing while the recording side is busy.
            uploads.SetBusy(false);
            uploads.RunUploadQueue();
        }
        Post(targets.albumDialog, UM_ALBUM_ADDED, 0, 0);
    }

    NetResultsParts m_parts;
    // Atomic because a submission may reset it on one thread while an answer counts a refusal on
    // another.
    std::atomic<int> m_refusals{0};
    std::mutex m_lock;
    std::deque<Handed> m_handed;              // guarded by m_lock
    std::shared_ptr<CSceneFiles> m_appScene;  // guarded by m_lock
};

}  // namespace

std::shared_ptr<ListPageStore> NewSongSelectionStore() { return std::make_shared<SongSelectionStore>(); }

// Parts left empty are allowed: they fall back to the main dialog's window, the installed
// neighbours and the application's interfaces.
std::unique_ptr<PlayerNetResults> NewPlayerNetResults(NetResultsParts parts) {
    return std::make_unique<NetResultsImpl>(std::move(parts));
}

}  // namespace player
