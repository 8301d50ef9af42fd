// The network results as the network threads hand them over: each event's copy reaches the
// windows open when the window thread takes it, and nothing of a page is touched on a
// network thread. Test windows stand for the main dialog, the list page, the album page and
// the song selection's caches.
#include "player/player_net_results.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <thread>

#include "karvo/testing/temp_folder.h"
#include "karvo/text_codec.h"
#include "karvonet/song_records.h"
#include "kvwin/queue.h"
#include "player/main_dialog_messages.h"
#include "player/song_record.h"
#include "support/kvwin_test_support.h"
#include "uikit/list_base.h"

namespace {

using kvwin::test::PumpFor;
using kvwin::test::PumpUntil;
using kvwin::test::RecordingWnd;
using kvwin::test::Seen;

// Pages the rows were stored for.
class StoreRecorder : public player::ListPageStore {
public:
    void StoreSongRows(const std::vector<SongRecord>& rows, CListBase* page) override {
        std::lock_guard<std::mutex> guard(lock);
        // The rows come by reference, so they are copied to outlive the call.
        songs.push_back({rows, page});
    }
    void StoreSingerRows(const std::vector<player::SingerRecord>& rows, int currentPage) override {
        std::lock_guard<std::mutex> guard(lock);
        singers.push_back({rows, currentPage});
    }
    void SingerRowsFailed() override {
        std::lock_guard<std::mutex> guard(lock);
        ++singerFailures;
    }
    // Taken by the callbacks above. The tests read and clear the fields without it, which holds
    // because deliveries run on the test's own thread while it pumps.
    std::mutex lock;
    int singerFailures = 0;
    std::vector<std::pair<std::vector<SongRecord>, CListBase*>> songs;
    std::vector<std::pair<std::vector<player::SingerRecord>, int>> singers;
};

// The upload queue's calls, in order.
class UploadsRecorder : public player::UploadQueueView {
public:
    // Hands out a copy, so a change the caller makes does not reach the test's upload. An empty
    // optional means there is no current upload.
    std::optional<player::AlbumUpload> GetCurrentUpload() override {
        std::lock_guard<std::mutex> guard(lock);
        return current;
    }
    void ClearUploading(const std::wstring& key) override { Note(L"ClearUploading " + key); }
    void Save() override { Note(L"Save"); }
    void DeleteRecord(const std::wstring& key) override { Note(L"DeleteRecord " + key); }
    void SetBusy(bool busy) override { Note(busy ? L"SetBusy 1" : L"SetBusy 0"); }
    void RunUploadQueue() override { Note(L"RunUploadQueue"); }
    std::vector<std::wstring> Calls() {
        std::lock_guard<std::mutex> guard(lock);
        return calls;
    }
    // Takes the lock itself, and the mutex is not recursive, so a method that already holds it
    // must not call this.
    void Note(const std::wstring& call) {
        std::lock_guard<std::mutex> guard(lock);
        calls.push_back(call);
    }
    std::mutex lock;
    std::optional<player::AlbumUpload> current;
    std::vector<std::wstring> calls;
};

// The id picks the songerYg text: 42 gets "12" and other ids get "x", so a page with rows 41 and
// 42 covers both a number and a text that is none.
SongInfoRecord SongRow(int id, const wchar_t* songId) {
    SongInfoRecord row;
    row.currentPage = 2;
    row.pageTotal = 9;
    row.ID = id;
    row.SONGID = songId;
    row.SONGNAME = L"月亮代表我的心";
    row.SINGERNO = L"T7";
    row.FLASH5 = L"F5";
    row.SONGERYG = id == 42 ? L"12" : L"x";
    return row;
}

// A page object for the store's pointer; its window is a plain test window.
class ListPageObject : public CListBase {
public:
    ListPageObject() : CListBase(0, L"NetResultsTestPage", nullptr) {}
};

// Joins the class under test to recorders, with the test's thread as the window thread.
// OnNetResult runs on a worker and leads to UM_NET_RESULTS at m_results; the handler there calls
// Deliver, which asks Targets for the open pages. What comes out is seen in m_log for messages,
// m_store for rows, m_uploads for the queue and m_announcements for the service.
class NetResults : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_results.CreateEx(0, L"Static", L"results", WS_POPUP, 0, 0, 10, 10, nullptr));
        // m_net is created only at the end of SetUp, which works because the handler looks at it
        // when a message comes, not when it is set.
        m_results.SetHandler([this](UINT message, WPARAM, LPARAM, LRESULT* result) {
            if (message != UM_NET_RESULTS) return false;
            // Targets goes in as a function, not as a finished value, so pages closed during a
            // delivery are seen as closed by the copies that follow.
            m_net->Deliver([this] { return Targets(); });
            *result = 0;
            return true;
        });
        for (RecordingWnd* window : {&m_main, &m_list, &m_album})
            ASSERT_TRUE(window->CreateEx(0, L"Static", L"", WS_POPUP, 0, 0, 10, 10, nullptr));
        // The album page takes the list it is sent and frees it, as the real page does.
        m_album.SetHandler([this](UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
            if (message != UM_ALBUM_LIST) return false;
            std::unique_ptr<std::vector<AlbumMicRecord>> rows(reinterpret_cast<std::vector<AlbumMicRecord>*>(wParam));
            // The rows are freed when this handler ends, so the test keeps its own copy.
            m_albumLists.push_back(*rows);
            // Closes the list page in the middle of a delivery, before the next copy asks for its
            // targets.
            if (m_albumClosesList) m_listOpen = false;
            *result = 0;
            return false;   // logged too
        });
        m_store = std::make_shared<StoreRecorder>();
        m_uploads = std::make_shared<UploadsRecorder>();
        player::NetResultsParts parts;
        // The fixture keeps a share of both recorders, so the tests can read them and set the
        // current upload after the parts are moved away.
        parts.pages = m_store;
        parts.uploads = m_uploads;
        parts.announce = [this](KPS_IAddAlbumInfo& info) { Announced(info); };
        parts.resultWindow = [this] { return m_results.GetSafeHwnd(); };
        m_net = player::NewPlayerNetResults(std::move(parts));
    }

    // A closed page keeps the default values of its fields, and the list page's object and window
    // are set together or not at all. The open flags are read without a lock, so this has to run
    // on the window thread.
    player::ResultTargets Targets() {
        player::ResultTargets targets;
        targets.mainDialog = m_main.GetSafeHwnd();
        if (m_listOpen) {
            targets.listPage = &m_listObject;
            targets.listPageWindow = m_list.GetSafeHwnd();
        }
        if (m_albumOpen) targets.albumDialog = m_album.GetSafeHwnd();
        return targets;
    }

    // The result from a network thread, then what reached the windows once it is handed over.
    std::vector<Seen> Result(void* data, int event, int code) {
        m_log->clear();
        // The worker is joined before anything is pumped, so the hand-over is complete when the
        // deliveries start, and the caller's data only has to live through this call.
        std::thread worker([&] { m_net->OnNetResult(data, 0, event, code); });
        worker.join();
        // Pumps for a fixed time and not until a message comes, as many cases expect none.
        PumpFor(30);
        std::vector<Seen> seen;
        // Messages to m_results are only the way results travel, so they are left out; what stays
        // is what the dialog and the pages received, in order.
        for (const Seen& each : *m_log)
            if (each.hwnd != m_results.GetSafeHwnd()) seen.push_back(each);
        return seen;
    }

    // Runs on the thread that announces: the caller of SubmitAlbumInfo, or of OnNetResult after a
    // refusal. All fields are copied out before the lock is taken.
    void Announced(KPS_IAddAlbumInfo& info) {
        std::vector<std::wstring> fields;
        // The order here fixes each field's index in the stored list. GetSize is the eighth, index
        // 7, and both the expected values and the lookup with KPS_AlbumInfo::SIZE rely on it.
        for (auto getter : {&KPS_IAddAlbumInfo::GetSongCode, &KPS_IAddAlbumInfo::GetSongName, &KPS_IAddAlbumInfo::GetSongType,
                            &KPS_IAddAlbumInfo::GetUploadSongName, &KPS_IAddAlbumInfo::GetSongUrl,
                            &KPS_IAddAlbumInfo::GetPinyin, &KPS_IAddAlbumInfo::GetPlayTimeLength,
                            &KPS_IAddAlbumInfo::GetSize, &KPS_IAddAlbumInfo::GetGeneralScore,
                            &KPS_IAddAlbumInfo::GetFeelingScore, &KPS_IAddAlbumInfo::GetPitchScore,
                            &KPS_IAddAlbumInfo::GetRhythmScore, &KPS_IAddAlbumInfo::GetTerminer,
                            &KPS_IAddAlbumInfo::GetAlbumTime, &KPS_IAddAlbumInfo::GetMasterVol,
                            &KPS_IAddAlbumInfo::GetMusicVol, &KPS_IAddAlbumInfo::GetSyncAdjustVol,
                            &KPS_IAddAlbumInfo::GetUpId})
            fields.emplace_back((info.*getter)());
        std::lock_guard<std::mutex> guard(m_announceLock);
        m_announcements.push_back(fields);
    }
    size_t AnnouncementCount() {
        std::lock_guard<std::mutex> guard(m_announceLock);
        return m_announcements.size();
    }

    // One log shared by the four windows, so the order of messages across windows can be checked.
    // It stands before them because their initializers use it.
    std::shared_ptr<std::vector<Seen>> m_log = std::make_shared<std::vector<Seen>>();
    RecordingWnd m_results{m_log};
    RecordingWnd m_main{m_log};
    RecordingWnd m_list{m_log};
    RecordingWnd m_album{m_log};
    ListPageObject m_listObject;
    bool m_listOpen = true;
    bool m_albumOpen = true;
    bool m_albumClosesList = false;   // the album page's list closes the list page
    std::vector<std::vector<AlbumMicRecord>> m_albumLists;
    std::shared_ptr<StoreRecorder> m_store;
    std::shared_ptr<UploadsRecorder> m_uploads;
    std::mutex m_announceLock;
    std::vector<std::vector<std::wstring>> m_announcements;   // guarded by m_announceLock
    // Declared last and so destroyed first, while the recorders, windows and mutex its callbacks
    // use still exist.
    std::unique_ptr<player::PlayerNetResults> m_net;
};

TEST_F(NetResults, EachEventReachesTheWindowsOpenWhenItIsHandedOver) {
    std::vector<SongInfoRecord> songs = {SongRow(41, L"S1"), SongRow(42, L"S2")};
    std::vector<SongInfoRecord> noSongs;
    std::vector<SingerInfoRecord> singers(1);
    singers[0].currentPage = 3;
    singers[0].pageTotal = 7;
    singers[0].SINGERNAME = L"邓丽君";
    singers[0].SINGERNO = L"D17";
    std::vector<AlbumMicRecord> albums(1);
    albums[0].ID = L"9";
    albums[0].ALBUMLEN = L"03:20";
    // The values index the windows array below, so both must keep the same order.
    enum Where { Main, List, Album };
    struct Post {
        Where where;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    // What the song selection got: song pages stored, singer pages stored, singer failures.
    struct Stored {
        size_t songPages = 0, singerPages = 0;
        int singerFailures = 0;
    };
    struct Case {
        const char* what;
        int event;
        int code;
        void* data;
        bool listOpen, albumOpen;
        std::vector<Post> posts;
        Stored stored;
    };
    // Event 2502 reports success through UM_NET_ERROR too: code 0 gives 2, -2246 gives 7 and
    // another failure gives 3. A failed book or history page tells the main dialog and, if the
    // list page is open, sends it UM_LIST_DATA as well; a failed song list tells the list page
    // alone, with lParam 1. An empty history page still posts UM_LIST_DATA, whereas an empty song
    // list posts nothing. An empty posts list therefore checks that no window heard of the result.
    const Case cases[] = {
        {"song book addition", 2502, 0, nullptr, true, true, {{Main, UM_NET_ERROR, 2, 0}}, {}},
        {"song already in the book", 2502, -2246, nullptr, true, true, {{Main, UM_NET_ERROR, 7, 0}}, {}},
        {"song book addition refused", 2502, -5, nullptr, true, true, {{Main, UM_NET_ERROR, 3, 0}}, {}},
        {"song book page", 2504, 0, &songs, true, true, {{List, UM_LIST_DATA, 0, 0}}, {1, 0, 0}},
        {"song book page failed", 2504, -15004, nullptr, true, true,
         {{Main, UM_NET_ERROR, 1, 0}, {List, UM_LIST_DATA, 0, 0}}, {}},
        {"empty history page", 2507, 0, nullptr, true, true, {{List, UM_LIST_DATA, 0, 0}}, {}},
        {"history failed, no page open", 2507, -1, nullptr, false, true, {{Main, UM_NET_ERROR, 1, 0}}, {}},
        {"song list page", 30000, 0, &songs, true, true, {{List, UM_LIST_DATA, 0, 0}}, {1, 0, 0}},
        {"empty song list page", 30000, 0, &noSongs, true, true, {}, {}},
        {"song list, no page open", 30000, 0, &songs, false, true, {}, {}},
        {"song list failed", 30000, -15004, nullptr, true, true, {{List, UM_LIST_DATA, 0, 1}}, {}},
        {"song list failed, no page open", 30000, -15004, nullptr, false, true, {}, {}},
        {"album list", 2549, 0, &albums, true, true, {{Album, UM_ALBUM_LIST, 0, 0}}, {}},
        {"album list failed", 2549, -3, nullptr, true, true, {{Album, UM_ALBUM_LIST, 0, -3}}, {}},
        {"album list, no album page", 2549, 0, &albums, true, false, {}, {}},
        {"album deleted", 2550, -4, nullptr, true, true, {{Album, UM_ALBUM_DELETED, WPARAM(-4), 0}}, {}},
        {"album deleted, no album page", 2550, 0, nullptr, true, false, {}, {}},
        {"album info deleted", 6312, 0, nullptr, true, true, {{Album, UM_ALBUM_DELETED, 0, 0}}, {}},
        {"album info not deleted", 6312, -7, nullptr, true, true, {{Album, UM_ALBUM_DELETED, WPARAM(-7), 0}}, {}},
        {"singer page", 30003, 0, &singers, true, true, {}, {0, 1, 0}},
        {"empty singer page", 30003, 0, nullptr, true, true, {}, {}},
        {"singer page failed", 30003, -2, nullptr, true, true, {}, {0, 0, 1}},
        {"an event nobody asked for", 2551, 0, &songs, true, true, {}, {}},
    };
    const HWND windows[] = {m_main.GetSafeHwnd(), m_list.GetSafeHwnd(), m_album.GetSafeHwnd()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the result is handed over, because the targets are looked up during delivery.
        m_listOpen = c.listOpen;
        m_albumOpen = c.albumOpen;
        m_store->songs.clear();
        m_store->singers.clear();
        m_store->singerFailures = 0;
        m_albumLists.clear();
        const std::vector<Seen> seen = Result(c.data, c.event, c.code);
        // Must stop the test on a mismatch, as the loop below uses the index of a seen message to
        // read the expected one.
        ASSERT_EQ(seen.size(), c.posts.size());
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].hwnd, windows[c.posts[i].where]);
            EXPECT_EQ(seen[i].message, c.posts[i].message);
            // An album list carries its rows in wParam.
            if (c.posts[i].message != UM_ALBUM_LIST) {
                EXPECT_EQ(seen[i].wParam, c.posts[i].wParam);
            }
            EXPECT_EQ(seen[i].lParam, c.posts[i].lParam);
        }
        // Counts pages handed to the store, not rows: the two songs of one page make 1.
        EXPECT_EQ(m_store->songs.size(), c.stored.songPages);
        EXPECT_EQ(m_store->singers.size(), c.stored.singerPages);
        EXPECT_EQ(m_store->singerFailures, c.stored.singerFailures);
    }
}

TEST_F(NetResults, RowsAreCopiedAsTheirPagesKeepThem) {
    std::vector<SongInfoRecord> songs = {SongRow(41, L"S1"), SongRow(42, L"S2")};
    Result(&songs, 2504, 0);
    Result(&songs, 2507, 0);
    Result(&songs, 30000, 0);
    // The three stored pages follow the order of the calls: 2504 first, then 2507, then 30000.
    ASSERT_EQ(m_store->songs.size(), 3u);
    // Only a song book row keeps its entry id: it is what removing the entry sends.
    EXPECT_EQ(m_store->songs[0].first[1].m_nRowId, 42);
    EXPECT_EQ(m_store->songs[1].first[1].m_nRowId, 0);
    EXPECT_EQ(m_store->songs[2].first[0].m_nRowId, 0);
    for (const auto& [rows, page] : m_store->songs) {
        // The store gets the list page that was open at delivery, the same object for each of the
        // three events.
        EXPECT_EQ(page, &m_listObject);
        EXPECT_EQ(rows[0].m_strSongId, L"S1");
        EXPECT_EQ(rows[0].m_nPage, 2);
        EXPECT_EQ(rows[0].m_nPageCount, 9);
        EXPECT_EQ(rows[1].m_strSongName, L"月亮代表我的心");
        EXPECT_EQ(rows[1].m_strSingerNo, L"T7");
        // The category codes count from 0, so FLASH5 is found at index 4.
        EXPECT_EQ(rows[1].m_strCategoryCodes[4], L"F5");
        EXPECT_EQ(rows[0].m_nSongerYg, 0) << "a songerYg that is no number";
        EXPECT_EQ(rows[1].m_nSongerYg, 12);
    }

    std::vector<SingerInfoRecord> singers(2);
    singers[0] = {4, 11, 0, L"邓丽君", L"D17"};
    singers[1] = {4, 11, 0, L"周杰伦", L"Z02"};
    Result(&singers, 30003, 0);
    ASSERT_EQ(m_store->singers.size(), 1u);
    // The page number stored beside the singers comes from the rows themselves, here 4 of 11.
    EXPECT_EQ(m_store->singers[0].second, 4);
    const player::SingerRecord& second = m_store->singers[0].first[1];
    EXPECT_EQ(second.page, 4);
    EXPECT_EQ(second.pageCount, 11);
    EXPECT_EQ(second.singerName, L"周杰伦");
    EXPECT_EQ(second.singerNo, L"Z02");

    std::vector<AlbumMicRecord> albums(1);
    // Filled by position: page 1 of 3, listValue 5, and further on the length "03:20", the time
    // and the play id "P9". Reordering the struct's fields would change what the checks below
    // compare.
    albums[0] = {1, 3, 5, L"9", L"M1", L"Album", L"03:20", L"2026-12-17 20:00:00", L"P9"};
    Result(&albums, 2549, 0);
    ASSERT_EQ(m_albumLists.size(), 1u);
    const AlbumMicRecord& album = m_albumLists[0][0];
    EXPECT_EQ(album.currentPage, 1);
    EXPECT_EQ(album.pageTotal, 3);
    EXPECT_EQ(album.listValue, 5);
    EXPECT_EQ(album.PLAYID, L"P9");
    EXPECT_EQ(album.ALBUMTIME, L"2026-12-17 20:00:00");
    // The row went in with "03:20", so the copy does not carry the length over.
    EXPECT_TRUE(album.ALBUMLEN.empty());
}

TEST_F(NetResults, AnAnnouncedRecordingGoesWithItsFilesOnceTheServiceHasIt) {
    TempFolder folder;
    const std::filesystem::path video = folder.Path() / "take.wmv";
    // The temporary stream closes at the end of the statement, so all 5000 bytes are in the file
    // before it is measured. The announced size is "4": 5000 / 1024 is 4.88, cut to a whole
    // number.
    std::ofstream(video, std::ios::binary) << std::string(5000, 'v');
    player::AlbumUpload upload;
    upload.fileKey = L"K1";
    upload.songId = L"S77";
    upload.songName = L"甜蜜蜜";
    upload.pinyin = L"tmm";
    upload.recMode = 3;
    upload.uploadUrl = L"http://up/1";
    upload.totalRecSeconds = 215;
    upload.filePath = karvo::Utf8ToWide(video.string());
    upload.weightedScore = 88;
    upload.feelingScore = 70;
    upload.pitchScore = 91;
    upload.rhythmScore = 64;
    upload.recordTimeText = L"2026-12-17 20:15:00";
    upload.uploadId = 4321;
    m_uploads->current = upload;

    m_net->SubmitAlbumInfo();
    // The announcement is made within the call, so nothing has to be pumped first.
    ASSERT_EQ(AnnouncementCount(), 1u);
    // In the order of the getters in Announced. The song name appears twice, as name and as upload
    // name, and recMode 3 becomes the song type. The "6" and the three zeros near the end come
    // from no field set above.
    const std::vector<std::wstring> expected = {L"S77", L"甜蜜蜜", L"3", L"甜蜜蜜", L"http://up/1", L"tmm", L"215", L"4",
                                                L"88", L"70", L"91", L"64", L"6", L"2026-12-17 20:15:00", L"0", L"0",
                                                L"0", L"4321"};
    EXPECT_EQ(m_announcements[0], expected);
    // Submitting only takes the busy mark off; deleting the record and running the queue wait for
    // the service's answer, event 6302.
    EXPECT_EQ(m_uploads->Calls(), std::vector<std::wstring>{L"SetBusy 0"});

    // Accepted (or there already): the record and its files go, the next upload starts.
    for (int code : {0, -143}) {
        SCOPED_TRACE(code);
        m_uploads->calls.clear();
        const std::vector<Seen> seen = Result(nullptr, 6302, code);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].hwnd, m_album.GetSafeHwnd());
        EXPECT_EQ(seen[0].message, UM_ALBUM_ADDED);
        // A record read back from the list file (no video path) has the list saved first.
        EXPECT_EQ(m_uploads->Calls(), (std::vector<std::wstring>{L"ClearUploading K1", L"Save", L"DeleteRecord K1",
                                                                 L"SetBusy 0", L"RunUploadQueue"}));
    }

    // Names a file that was never created in the folder, while the video path set next makes this
    // a record that needs no Save.
    upload.filePath = karvo::Utf8ToWide((folder.Path() / "gone.wmv").string());
    upload.videoPath = L"/tmp/v.wmv";
    // The recorder holds its own copy, so the changed upload has to be assigned again.
    m_uploads->current = upload;
    m_uploads->calls.clear();
    m_net->SubmitAlbumInfo();
    ASSERT_EQ(AnnouncementCount(), 2u);
    EXPECT_EQ(m_announcements[1][KPS_AlbumInfo::SIZE], L"0") << "a file that cannot be opened has no size";
    m_uploads->calls.clear();
    // With a video path the same calls come as before, except for Save.
    Result(nullptr, 6302, 0);
    EXPECT_EQ(m_uploads->Calls(), (std::vector<std::wstring>{L"ClearUploading K1", L"DeleteRecord K1", L"SetBusy 0",
                                                             L"RunUploadQueue"}));
}

// The attempts include the first announcement. If kAnnounceAttempts were 3, the submission would
// make the first, refusals one and two would add one each, and the third refusal would add none.
TEST_F(NetResults, ARefusedAnnouncementIsRepeatedUntilItsAttemptsRunOut) {
    player::AlbumUpload upload;
    upload.fileKey = L"K2";
    m_uploads->current = upload;
    m_net->SubmitAlbumInfo();
    // Each refusal asks again from its own thread, as the service's answers come.
    for (int refusal = 1; refusal <= player::PlayerNetResults::kAnnounceAttempts; ++refusal) {
        ASSERT_EQ(AnnouncementCount(), static_cast<size_t>(refusal));
        // Called straight from this thread without pumping: a refusal repeats the announcement
        // inside the call, so the count can be checked on the next turn.
        m_net->OnNetResult(nullptr, 0, 6302, -9);
    }
    EXPECT_EQ(AnnouncementCount(), static_cast<size_t>(player::PlayerNetResults::kAnnounceAttempts));
    // A search from position 0 gives 0 only when the call starts with "DeleteRecord", so no record
    // may have been deleted.
    for (const std::wstring& call : m_uploads->Calls()) EXPECT_NE(call.rfind(L"DeleteRecord", 0), 0u) << "the files stay";

    // A new announcement has its attempts afresh.
    m_net->SubmitAlbumInfo();
    m_net->OnNetResult(nullptr, 0, 6302, -9);
    // The new submission adds one and its refusal another, hence two more. With a counter that was
    // not reset, the refusal would add nothing.
    EXPECT_EQ(AnnouncementCount(), static_cast<size_t>(player::PlayerNetResults::kAnnounceAttempts) + 2);
}

// What one delivery runs may close a page: the copies after it find it closed.
TEST_F(NetResults, EachCopyGoesToThePagesOpenWhenItsTurnComes) {
    std::vector<AlbumMicRecord> albums(1);
    std::vector<SongInfoRecord> songs = {SongRow(41, L"S1")};
    m_albumClosesList = true;
    // Both results are handed over before this thread pumps, so both copies are waiting when
    // delivery begins. The album list goes first and its handler closes the list page; the songs
    // then find no list page in the targets.
    std::thread worker([&] {
        m_net->OnNetResult(&albums, 0, 2549, 0);
        m_net->OnNetResult(&songs, 0, 30000, 0);
    });
    worker.join();
    PumpFor(30);
    EXPECT_EQ(m_albumLists.size(), 1u);
    EXPECT_TRUE(m_store->songs.empty()) << "a page closed before its rows came was given them";
}

// Network threads hand results over while the window thread opens and closes the pages
// they go to: nothing of a page is read on a network thread, and every copy is taken or
// freed (the sanitizers' leak check).
TEST_F(NetResults, ResultsFromManyThreadsMeetPagesThatOpenAndClose) {
    // The workers share these rows without a lock, which holds because nobody writes to them and
    // all workers are joined before they go out of scope.
    std::vector<SongInfoRecord> songs = {SongRow(1, L"S1")};
    std::vector<AlbumMicRecord> albums(2);
    std::vector<SingerInfoRecord> singers(1);
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value, since the loop goes on changing its variable
        // while the workers run.
        workers.emplace_back([&, t] {
            const int events[] = {2504, 30000, 2549, 2550, 30003, 2502};
            void* data[] = {&songs, &songs, &albums, nullptr, &singers, nullptr};
            for (int i = 0; i < 300; ++i) {
                // Adding t starts the four workers on different events. Events repeat every 6
                // steps and failures every 5, so over 30 steps each event comes with both codes:
                // worker 0 sends 2504 with -1 at step 0 and with 0 at step 6.
                const int which = (i + t) % 6;
                m_net->OnNetResult(data[which], 0, events[which], (i % 5 == 0) ? -1 : 0);
            }
        });
    }
    // The first four rounds already give all combinations: list only, album only, both, neither.
    // The flags change between pumps on the thread that also reads them in Targets, so they need
    // no lock.
    for (int round = 0; round < 40; ++round) {
        m_listOpen = round % 2 == 0;
        m_albumOpen = round % 3 != 0;
        PumpFor(5);
    }
    for (std::thread& worker : workers) worker.join();
    // Hands over what the workers left waiting, so that the count taken below is not mixed with
    // older lists.
    PumpFor(50);
    // A busy machine may have run the workers while the album page was closed: one more
    // list shows the results still reach an open page.
    m_albumOpen = true;
    // Emptied after that last pump, so the single list expected can only be the one sent next.
    m_albumLists.clear();
    Result(&albums, 2549, 0);
    EXPECT_EQ(m_albumLists.size(), 1u);
}

}  // namespace
