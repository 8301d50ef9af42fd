// The upload queue over the real network library against the upload stand-in: recordings
// go in key order (upload id, blocks, the stored file's address, the announcement, the
// files deleted, the next), the album dialog hears every fifth block, a pause resumes at
// its block after a restart, a cut link after the last acknowledged block, and a file
// deleted meanwhile is passed over. The main dialog's part (resuming the marked upload on
// UM_UPLOAD_QUEUE) and the announcement are played by the test; the events' effects are
// also checked one by one as a table.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <thread>
#include <vector>

#include "karvo/testing/temp_folder.h"
#include "karvo/text_codec.h"
#include "karvonet/upload_interface.h"
#include "karvonet/upload_records.h"
#include "kvwin/queue.h"
#include "player/main_dialog_messages.h"
#include "recording/upload_manager.h"
#include "support/kvwin_test_support.h"
#include "support/upload_script.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

// Test files are sized by this, and a part block counts as a block: 10241 bytes take two, 20980
// take three.
constexpr int kBlockBytes = 10240;
constexpr int kFirstUploadId = 101;

// The interface takes a plain function without a context argument, so the manager is reached
// through a global. It is atomic because events can come on another thread than the one that swaps
// managers.
std::atomic<CUploadManager*> g_manager{nullptr};
// Without a manager the event is dropped and its result handed back unchanged, which covers the
// time when a manager is being taken down.
int ForwardUploadEvent(void* data, int count, int event, int result) {
    CUploadManager* manager = g_manager.load();
    return manager ? manager->OnUploadEvent(data, count, event, result) : result;
}

// Gives the text of the first such element, or an empty string if there is none. The element must
// have no attributes and no child elements, and the name goes into the pattern as it is.
std::string Tag(const std::string& body, const std::string& name) {
    std::smatch match;
    return std::regex_search(body, match, std::regex("<" + name + ">([^<]*)</" + name + ">")) ? match[1].str() : "";
}

// A copy of the marked record's fields at the moment of the announcement, since the record itself
// is deleted soon after.
struct Announcement {
    std::wstring key;
    std::wstring url;
    int uploadId = 0;
};

// Three parties work together here: the manager under test, the network library talking to a
// scripted server, and two windows whose messages are handled only while the test thread pumps.
// The tests therefore wait with PumpUntil or PumpFor; a plain sleep would hold up the resuming of
// an upload.
class UploadQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_previousFolder = fs::current_path();
        fs::current_path(m_folder.Path());
        fs::create_directories(m_folder.Path() / "Temp");
        fs::create_directories(m_folder.Path() / "Data");
        std::ofstream(m_folder.File("config.ini")) << "[serveraddr]\r\nKUSSrv_ip=127.0.0.1\r\nKUSSrv_port="
                                                    << m_server.Port() << "\r\n";
        ScriptServer(0);
        m_main.LogOnly({UM_UPLOAD_QUEUE});
        m_main.CreateMessageWindow(L"Main");
        // This plays the main dialog. The handler runs on the test thread, while messages are
        // pumped.
        m_main.SetHandler([this](UINT message, WPARAM, LPARAM, LRESULT*) {
            if (message == UM_UPLOAD_QUEUE) ResumeMarkedUpload();
            return false;
        });
        m_album.LogOnly({UM_UPLOAD_PROGRESS});
        m_album.CreateMessageWindow(L"Album");
        OpenInterface();
        m_manager = MakeManager();
    }

    // The order matters. The reply threads hold a plain pointer to the manager, so they are joined
    // while it still exists; then the interface is closed and the global pointer cleared, so that
    // a late event finds no manager; only then is the manager destroyed. The current folder is put
    // back before the temporary one goes away with the fixture.
    void TearDown() override {
        kvwin::test::PumpUntil([this] { return m_manager->IsBusy() == 0; }, 3000);
        {
            std::lock_guard<std::mutex> guard(m_lock);
            for (std::thread& reply : m_replies) reply.join();
            m_replies.clear();
        }
        CloseInterface();
        g_manager.store(nullptr);
        m_manager.reset();
        fs::current_path(m_previousFolder);
    }

    // The upload service as the server answers it: upload ids from 101 on, each block
    // acknowledged (after delayMs), and the last one answered with where the file is kept.
    void ScriptServer(int delayMs) {
        // The request's key is sent back with the id, because the manager looks up the record by
        // the key in the grant.
        m_server.ScriptWith(6201, [this](const RecordedRequest& request) {
            // The counter is read before it grows, so the first request gets 101 and the second
            // 102.
            const int id = kFirstUploadId + m_granted++;
            return ScriptedAnswer::Compressed("<ROOT><ITEM><UPLOADID>" + std::to_string(id) + "</UPLOADID><KEY>" +
                                              Tag(request.body, "KEY") + "</KEY></ITEM></ROOT>");
        });
        // The last block gets the result rows instead of an acknowledgement. A file of twelve
        // blocks thus brings eleven acknowledgements and one final reply.
        m_server.ScriptWith(6202, [delayMs](const RecordedRequest& request) {
            const std::optional<BlockRequest> block = ParseBlockRequest(request.body);
            if (!block) return ScriptedAnswer::CloseWithoutReply();
            if (block->last)
                return FinalReply(ResultRowsXml(static_cast<int>(block->uploadId),
                                                "http://kus/" + std::to_string(block->uploadId) + ".wmv"));
            ScriptedAnswer ack = AckAnswer(block->block);
            ack.delayMs = delayMs;
            return ack;
        });
    }

    // Each opening names the same Date6.xml, so an interface opened after a restart is given the
    // break information file of the one before.
    void OpenInterface() {
        m_uploads = CUploadInterface::CreateInstance(nullptr);
        m_uploads->SetCallBackFunc(&ForwardUploadEvent);
        m_uploads->SetSessionID("S1");
        m_uploads->SetBreakInfoFile(m_folder.File("Date6.xml"));
    }
    // A second call does nothing, because the pointer is cleared first. The table test relies on
    // this: it closes the real interface itself, and TearDown calls here again.
    void CloseInterface() {
        if (m_uploads == nullptr) return;
        m_uploads = nullptr;
        CUploadInterface::ReleaseInstance();
    }

    // The new manager is registered for events before it is returned, so when it is assigned over
    // an old one, the global pointer has already left the old one by the time that is destroyed.
    std::unique_ptr<CUploadManager> MakeManager() {
        UploadManagerSetup setup;
        setup.recordListPath = [this] { return karvo::Utf8ToWide(m_folder.File("Data/42_File.xml")); };
        setup.recordFolder = [this] { return karvo::Utf8ToWide(m_folder.File("Temp")); };
        setup.uploadInterface = [this] { return m_uploads; };
        setup.mainWindow = [this] { return m_main.GetSafeHwnd(); };
        setup.submitAlbumInfo = [this] { Announce(); };
        setup.messageBox = [this](const wchar_t* text) {
            std::lock_guard<std::mutex> guard(m_lock);
            m_boxes.push_back(text);
        };
        // Short, so that tests wait little; the table test pumps for 30 ms after each event and
        // needs this delay to be over by then.
        setup.resumeDelayMs = 20;
        auto manager = std::make_unique<CUploadManager>(std::move(setup));
        manager->SetAlbumWindow(m_album.GetSafeHwnd());
        g_manager.store(manager.get());
        return manager;
    }

    // A saved recording with its files in the record folder; its music video has the size.
    UploadRecord Recording(const std::string& key, int bytes) {
        UploadRecord record;
        record.FileKey = karvo::Utf8ToWide(key);
        record.SongName = L"歌" + record.FileKey;
        // The three source files and the finished video are all created, so that a test can check
        // that none is left once the record is deleted.
        for (const char* kind : {".wav", ".wmv", ".lyr"}) std::ofstream(m_folder.File("Temp/" + key + kind)) << kind;
        record.wavePath = karvo::Utf8ToWide(m_folder.File("Temp/" + key + ".wav"));
        record.videoPath = karvo::Utf8ToWide(m_folder.File("Temp/" + key + ".wmv"));
        record.lyricPath = karvo::Utf8ToWide(m_folder.File("Temp/" + key + ".lyr"));
        record.FilePath = karvo::Utf8ToWide(m_folder.File("Temp/" + key + "End.wmv"));
        // The size decides the number of blocks sent; the content plays no part.
        std::ofstream(m_folder.File("Temp/" + key + "End.wmv"), std::ios::binary) << std::string(static_cast<size_t>(bytes), 'v');
        return record;
    }

    // The main dialog's UM_UPLOAD_QUEUE: the marked record goes to the transfer when the
    // queue is free.
    void ResumeMarkedUpload() {
        // A message that comes while a transfer runs is ignored, so the same file is not handed
        // over twice.
        if (m_manager->IsBusy()) return;
        if (std::optional<UploadRecord> marked = m_manager->GetCurrentUpload())
            m_uploads->SongFileUpload(marked->FileuploadID, karvo::WideToUtf8(marked->FilePath));
    }

    // The album announcement and, a moment later on another thread, its accepting reply.
    void Announce() {
        const std::optional<UploadRecord> current = m_manager->GetCurrentUpload();
        if (!current) return;
        std::lock_guard<std::mutex> guard(m_lock);
        m_announced.push_back({current->FileKey, current->UploadUrl, current->FileuploadID});
        // The queue is set free before the reply comes, and the reply thread does it again before
        // it starts the next recording.
        m_manager->SetBusy(0);
        // With announcements not accepted, the record stays in the list as it was announced, which
        // the table test needs in order to look at it.
        if (!m_accepting) return;
        CUploadManager* manager = m_manager.get();
        // The key and the flag are copied, because the record may be gone when the thread runs.
        // The list file keeps no videoPath, so an empty one marks a record that was read back from
        // the list.
        m_replies.emplace_back([manager, key = current->FileKey, loaded = current->videoPath.empty()] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            manager->ClearUploading(key);
            if (loaded) manager->Save(key);
            manager->DeleteRecord(key);
            // The pause leaves a gap between the deletion and the next upload, in which the
            // finished record is gone and nothing new has started.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            manager->SetBusy(0);
            // This call moves the queue on to the next recording.
            manager->RunUploadQueue();
        });
    }

    // Returns a copy taken under the lock, since announcements can be added while the test looks.
    std::vector<Announcement> Announced() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_announced;
    }
    // Waits for the announcements and also for as many records to be deleted. With two put and a
    // count of two, the manager must be down to none: 0 + 2 <= 2, while one record left gives 3
    // and waits on. It gives up after 20 seconds.
    bool WaitAnnounced(size_t count) {
        return kvwin::test::PumpUntil([&] { return Announced().size() >= count && m_manager->Count() + count <= m_recordsPut; },
                                      20000);
    }
    // Counts what was put, which WaitAnnounced needs; a test that puts records directly into the
    // manager cannot use that wait.
    void Put(const UploadRecord& record) {
        m_manager->PutRecord(record);
        ++m_recordsPut;
    }

    // The order is that of the requests at the server, so it shows which recording the queue took
    // first.
    std::vector<std::wstring> RequestedKeys() {
        std::vector<std::wstring> keys;
        for (const RecordedRequest& request : m_server.RequestsFor(6201)) keys.push_back(karvo::Utf8ToWide(Tag(request.body, "KEY")));
        return keys;
    }
    std::vector<BlockRequest> Blocks() {
        std::vector<BlockRequest> blocks;
        for (const RecordedRequest& request : m_server.RequestsFor(6202))
            if (std::optional<BlockRequest> block = ParseBlockRequest(request.body)) blocks.push_back(*block);
        return blocks;
    }

    TempFolder m_folder;
    fs::path m_previousFolder;
    StandInServer m_server;
    std::atomic<int> m_granted{0};
    kvwin::test::RecordingWnd m_main;
    kvwin::test::RecordingWnd m_album;
    CUploadInterface* m_uploads = nullptr;
    std::unique_ptr<CUploadManager> m_manager;
    size_t m_recordsPut = 0;
    std::mutex m_lock;
    std::vector<Announcement> m_announced;   // guarded by m_lock
    std::vector<std::thread> m_replies;      // guarded by m_lock
    std::vector<std::wstring> m_boxes;       // guarded by m_lock
    bool m_accepting = true;                 // the service accepts announcements
};

// The later key is put first, so the expected order can only come from sorting. The first
// recording, 20980 bytes, goes in three blocks and the second, 10241 bytes, in two.
TEST_F(UploadQueueTest, RecordingsGoInKeyOrderAndTheirFilesAreDeletedOnceAnnounced) {
    Put(Recording("20120101090000_s2", kBlockBytes + 1));
    Put(Recording("20120101080000_s1", 2 * kBlockBytes + 500));
    m_manager->RunUploadQueue();
    ASSERT_TRUE(WaitAnnounced(2));

    EXPECT_EQ(RequestedKeys(), (std::vector<std::wstring>{L"20120101080000_s1", L"20120101090000_s2"}));
    const std::vector<Announcement> announced = Announced();
    EXPECT_EQ(announced[0].key, L"20120101080000_s1");
    EXPECT_EQ(announced[0].url, L"http://kus/101.wmv");
    EXPECT_EQ(announced[0].uploadId, 101);
    EXPECT_EQ(announced[1].key, L"20120101090000_s2");
    EXPECT_EQ(announced[1].uploadId, 102);
    // Upload id and block number together show that the second file starts only after the last
    // block of the first.
    std::vector<std::pair<uint32_t, uint32_t>> sent;
    for (const BlockRequest& block : Blocks()) sent.emplace_back(block.uploadId, block.block);
    EXPECT_EQ(sent, (std::vector<std::pair<uint32_t, uint32_t>>{{101, 1}, {101, 2}, {101, 3}, {102, 1}, {102, 2}}));
    // Every file of both recordings goes with its record (just after the announcement,
    // on the queue's own turn).
    EXPECT_TRUE(kvwin::test::PumpUntil([&] { return fs::is_empty(m_folder.Path() / "Temp"); }, 5000));
    EXPECT_EQ(m_manager->Count(), 0u);
}

TEST_F(UploadQueueTest, TheAlbumDialogHearsEveryFifthAcknowledgedBlock) {
    Put(Recording("20120101080000_s1", 11 * kBlockBytes + 7));   // blocks 1 to 11 acknowledged, 12 answered
    m_manager->RunUploadQueue();
    ASSERT_TRUE(WaitAnnounced(1));
    // Blocks 5 and 10 give the two messages; the extra time would let a third one show up.
    kvwin::test::PumpFor(50);
    EXPECT_EQ(m_album.Messages(), (std::vector<UINT>{UM_UPLOAD_PROGRESS, UM_UPLOAD_PROGRESS}));
}

// The script is replaced by one that holds back each acknowledgement for 30 ms, so that twenty
// blocks take at least half a second and the pause falls inside the transfer.
TEST_F(UploadQueueTest, APausedUploadResumesAtItsBlockAfterARestart) {
    ScriptServer(30);
    Put(Recording("20120101080000_s1", 20 * kBlockBytes));
    m_manager->RunUploadQueue();
    ASSERT_TRUE(kvwin::test::PumpUntil([&] { return Blocks().size() >= 5; }, 10000));
    // The album dialog's pause: the list saved, then the transfer paused at a block's end.
    m_manager->SaveRecordList();
    m_uploads->PauseUpload();
    // Both conditions are needed: the pause is complete when the queue is free and the record has
    // lost its mark.
    ASSERT_TRUE(kvwin::test::PumpUntil([&] { return m_manager->IsBusy() == 0 && !m_manager->GetCurrentUpload(); }, 10000));
    m_manager->SaveRecordList();
    // A pause takes effect at the end of a block, so the last block sent is also done. If that was
    // block 6, the next one must be 7, at index 6 of all the blocks the server saw.
    const size_t sentBeforePause = Blocks().size();
    const uint32_t resumeAt = Blocks().back().block + 1;

    // A new start of the player: the list read back, and its first record (which has an
    // upload id) marked and resumed through the main dialog.
    CloseInterface();
    OpenInterface();
    m_manager = MakeManager();
    m_manager->LoadRecordList();
    ASSERT_EQ(m_manager->Count(), 1u);
    const std::optional<UploadRecord> first = m_manager->FirstRecord();
    // The id came back from the list file, so the upload goes on under 101 without a new request.
    ASSERT_EQ(first->FileuploadID, 101);
    m_manager->MarkUploading(first->FileKey);
    ::PostMessage(m_main.GetSafeHwnd(), UM_UPLOAD_QUEUE, 0, 0);
    // The restarted manager got its one record by loading, not through Put, so the count is set to
    // match it.
    m_recordsPut = 1;
    ASSERT_TRUE(WaitAnnounced(1));

    const std::vector<BlockRequest> blocks = Blocks();
    // Stops the test if nothing more was sent, as the next check reads the element at that index.
    ASSERT_GT(blocks.size(), sentBeforePause);
    EXPECT_EQ(blocks[sentBeforePause].block, resumeAt);
    EXPECT_EQ(blocks.back().block, 20u);
    EXPECT_TRUE(blocks.back().last);
    EXPECT_EQ(m_server.RequestsFor(6201).size(), 1u) << "no new upload id for a resumed upload";
}

TEST_F(UploadQueueTest, ACutLinkResumesAfterTheLastAcknowledgedBlock) {
    std::atomic<bool> cut{false};
    m_server.ScriptWith(6202, [&cut](const RecordedRequest& request) {
        const std::optional<BlockRequest> block = ParseBlockRequest(request.body);
        if (!block) return ScriptedAnswer::CloseWithoutReply();
        // The exchange gives false just once, so the first block 3 is cut off without a reply and
        // the repeated one is acknowledged.
        if (block->block == 3 && !cut.exchange(true)) return ScriptedAnswer::CloseWithoutReply();
        return block->last ? FinalReply(ResultRowsXml(static_cast<int>(block->uploadId), "http://kus/x.wmv"))
                           : AckAnswer(block->block);
    });
    // Four full blocks and one more byte make five blocks.
    Put(Recording("20120101080000_s1", 4 * kBlockBytes + 1));
    m_manager->RunUploadQueue();
    ASSERT_TRUE(WaitAnnounced(1));

    std::vector<uint32_t> sent;
    for (const BlockRequest& block : Blocks()) sent.push_back(block.block);
    // Block 3 appears twice because it was never acknowledged; blocks 1 and 2 are not sent again.
    EXPECT_EQ(sent, (std::vector<uint32_t>{1, 2, 3, 3, 4, 5}));
    // One cut brings exactly one request to resume.
    EXPECT_EQ(m_main.Messages(), std::vector<UINT>{UM_UPLOAD_QUEUE});
}

TEST_F(UploadQueueTest, ARecordingWhoseFileWasDeletedMeanwhileIsPassedOver) {
    Put(Recording("20120101080000_s1", kBlockBytes));
    Put(Recording("20120101090000_s2", kBlockBytes));
    Put(Recording("20120101100000_s3", kBlockBytes));
    // The file goes after its record was put, so the queue finds out only when its turn comes.
    fs::remove(m_folder.File("Temp/20120101090000_s2End.wmv"));
    m_manager->RunUploadQueue();
    ASSERT_TRUE(kvwin::test::PumpUntil([&] { return Announced().size() >= 2 && m_manager->Count() == 1; }, 20000));
    EXPECT_EQ(RequestedKeys(), (std::vector<std::wstring>{L"20120101080000_s1", L"20120101100000_s3"}));
    // Passed over does not mean deleted: the record stays in the list.
    EXPECT_EQ(m_manager->Keys(), std::vector<std::wstring>{L"20120101090000_s2"});
}

// ---- the events one by one ----

// Records what the queue asks of the upload service.
class UploadCalls : public CUploadInterface {
public:
    void SetCallBackFunc(NetCallback) override {}
    void SetSessionID(const std::string&) override {}
    int CreateUpLoadLongLink() override { return -1; }
    void CloseUpLoadLongLink() override {}
    // Only the key is kept, and 0 lets the manager go on as if the request had been sent; no reply
    // follows.
    int RequestUploadID(const wchar_t*, const wchar_t*, const wchar_t* key) override {
        requested.push_back(key);
        return 0;
    }
    // Records the hand-over without moving any data, so no further event comes from it.
    int SongFileUpload(int uploadId, const std::string& path) override {
        transfers.emplace_back(uploadId, path);
        return 0;
    }
    int SaveBreakInfo() override { return 0; }
    int SetBreakInfoFile(const std::string&) override { return 0; }
    void DeleteBreakInfo(int) override {}
    int PauseUpload() override { return 0; }
    int CancelUpload() override { return 0; }

    std::vector<std::wstring> requested;
    std::vector<std::pair<int, std::string>> transfers;
};

// The data of a granted 6201 event. It hands out a pointer into its own key, so it has to live
// until the event has been handled.
class GrantStandIn : public IUploadFileRequestBack {
public:
    GrantStandIn(int id, int blocks, std::wstring key) : m_id(id), m_blocks(blocks), m_key(std::move(key)) {}
    int GetUploadID() override { return m_id; }
    int GetFileBlock() override { return m_blocks; }
    const wchar_t* GetKey() override { return m_key.c_str(); }

private:
    int m_id;
    int m_blocks;
    std::wstring m_key;
};

TEST_F(UploadQueueTest, EachEventChangesTheQueueAsTheTableSays) {
    // The defaults describe an event that changes nothing: k1 is marked with id 7 and the queue is
    // busy. A case states only its differences, and every field is compared, so an unexpected side
    // effect fails too.
    struct Effects {
        int busy = 1;
        int currentUploading = 1;         // k1, the upload that runs (id 7)
        int currentId = 7;
        std::wstring currentUrl;
        int currentPackets = 0;
        std::vector<std::wstring> boxes;
        std::vector<std::wstring> requested;   // upload ids asked for afterwards
        int transfers = 0;
        int announced = 0;
        std::vector<UINT> toMain;
        std::vector<UINT> toAlbum;
    };
    // The data is made by a function called at the moment of the event, and count is the size
    // passed with it, such as 8 for two 32-bit numbers.
    struct Case {
        const char* name;
        int event;
        int result;
        std::function<void*()> data;
        int count;
        std::function<void(Effects&)> differs;   // from the defaults above
        bool firstFileGone = false;
    };
    // The id in the row, 70, differs from the upload's own 7, which shows that the record takes
    // over the one from the reply.
    std::vector<UploadResultItem> rows{{L"http://kus/7.wmv", 70}};
    std::vector<UploadResultItem> noRows;
    GrantStandIn grant(8, 3, L"k1");
    GrantStandIn strangerGrant(9, 3, L"nobody");
    // The first number is the block and the second the upload id.
    int32_t block10[2] = {10, 7};
    int32_t block11[2] = {11, 7};
    int32_t over[2] = {4, 7};
    int32_t paused = 7;
    const std::vector<UINT> progress{UM_UPLOAD_PROGRESS};
    const std::vector<UINT> resume{UM_UPLOAD_QUEUE};

    // Result 15101 of event 6202 has two outcomes, decided by whether the file still exists: if it
    // is gone, k1 loses its mark and an id is asked for k2; if it is there but cannot be read, the
    // queue stops. Block 10 reaches the album dialog as a multiple of five, block 11 only changes
    // the count. The grants are cast to the interface first, so that the void pointer holds the
    // address of that part.
    const Case cases[] = {
        {"6201 granted", 6201, 0, [&] { return static_cast<void*>(static_cast<IUploadFileRequestBack*>(&grant)); }, 40,
         [&](Effects& e) { e.currentId = 8; e.transfers = 1; }},
        {"6201 granted to a key not listed", 6201, 0,
         [&] { return static_cast<void*>(static_cast<IUploadFileRequestBack*>(&strangerGrant)); }, 40, [](Effects&) {}},
        {"6201 file cannot open", 6201, 15101, [] { return nullptr; }, 0, [&](Effects& e) { e.boxes = {L"文件打开失败"}; }},
        {"6201 reply without rows", 6201, 15102, [] { return nullptr; }, 0, [&](Effects& e) { e.boxes = {L"解压数据PAGENUM错误"}; }},
        {"6201 reply damaged", 6201, -15003, [] { return nullptr; }, 0, [&](Effects& e) { e.boxes = {L"解压失败"}; }},
        {"6201 network failed", 6201, -15004, [] { return nullptr; }, 0, [&](Effects& e) { e.currentUploading = 0; }},
        {"6202 stored", 6202, 0, [&] { return static_cast<void*>(&rows); }, 40,
         [&](Effects& e) { e.busy = 0; e.currentId = 70; e.currentUrl = L"http://kus/7.wmv"; e.announced = 1; }},
        {"6202 stored without rows", 6202, 0, [&] { return static_cast<void*>(&noRows); }, 0,
         [&](Effects& e) { e.busy = 0; e.currentId = 0; e.announced = 1; }},
        // The main dialog then hands the marked upload to the transfer again.
        {"6202 network failed", 6202, -15004, [] { return nullptr; }, 0, [&](Effects& e) { e.busy = 0; e.transfers = 1; e.toMain = resume; }},
        {"6202 file gone", 6202, 15101, [] { return nullptr; }, 0,
         [&](Effects& e) { e.busy = 1; e.currentUploading = 0; e.requested = {L"k2"}; }, true},
        {"6202 file unreadable", 6202, 15101, [] { return nullptr; }, 0, [&](Effects& e) { e.busy = 0; e.currentUploading = 0; }},
        {"6203 fifth block", 6203, 0, [&] { return static_cast<void*>(block10); }, 8,
         [&](Effects& e) { e.currentPackets = 10; e.toAlbum = progress; }},
        {"6203 other block", 6203, 0, [&] { return static_cast<void*>(block11); }, 8, [&](Effects& e) { e.currentPackets = 11; }},
        {"6204 transfer over", 6204, 0, [&] { return static_cast<void*>(over); }, 8,
         [&](Effects& e) { e.busy = 0; e.transfers = 1; e.toMain = resume; }},
        {"6205 paused", 6205, 0, [&] { return static_cast<void*>(&paused); }, 4,
         [&](Effects& e) { e.busy = 0; e.currentUploading = 0; e.toAlbum = progress; }},
        {"6206 cancelled", 6206, 0, [] { return nullptr; }, 0, [](Effects&) {}},
    };
    // The real interface is closed so that none of its own events mix with those of the table.
    CloseInterface();
    // An accepted announcement would delete k1 before its fields are checked.
    m_accepting = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UploadCalls calls;
        m_manager = MakeManager();
        UploadRecord current = Recording("k1", 10);
        current.FileuploadID = 7;
        current.uploading = 1;
        if (c.firstFileGone) fs::remove(karvo::WideToUtf8(current.FilePath));
        m_manager->PutRecord(current);
        m_manager->PutRecord(Recording("k2", 10));
        m_manager->SetBusy(1);
        m_uploads = &calls;
        // The windows are shared by all cases, so messages left from the case before must not
        // count.
        m_main.Log().clear();
        m_album.Log().clear();
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_boxes.clear();
            m_announced.clear();
        }
        // The event comes from a thread other than the window thread; joining it makes sure that
        // the handling has returned before the effects are checked.
        std::thread network([&] { m_manager->OnUploadEvent(c.data(), c.count, c.event, c.result); });
        network.join();
        // Longer than the 20 ms resume delay, so a delayed UM_UPLOAD_QUEUE arrives and the
        // transfer it causes is counted.
        kvwin::test::PumpFor(30);

        Effects expected;
        c.differs(expected);
        // No case deletes k1, so the lookup has to find it.
        const UploadRecord after = *m_manager->FindRecord(L"k1");
        EXPECT_EQ(m_manager->IsBusy(), expected.busy);
        EXPECT_EQ(after.uploading, expected.currentUploading);
        EXPECT_EQ(after.FileuploadID, expected.currentId);
        EXPECT_EQ(after.UploadUrl, expected.currentUrl);
        EXPECT_EQ(after.FileUploadPackets, expected.currentPackets);
        // Only the grant to a listed key leads to a transfer, and it brings the block total, 3.
        if (c.event == 6201 && expected.transfers) {
            EXPECT_EQ(after.FileBlockTotal, 3);
        }
        EXPECT_EQ(m_boxes, expected.boxes);
        EXPECT_EQ(calls.requested, expected.requested);
        EXPECT_EQ(static_cast<int>(calls.transfers.size()), expected.transfers);
        EXPECT_EQ(static_cast<int>(Announced().size()), expected.announced);
        EXPECT_EQ(m_main.Messages(), expected.toMain);
        EXPECT_EQ(m_album.Messages(), expected.toAlbum);
        fs::remove(m_folder.File("Temp/k1End.wmv"));
        m_uploads = nullptr;
    }
    // The last case leaves the queue busy, and TearDown would otherwise wait out its 3 seconds.
    m_manager->SetBusy(0);
}

}  // namespace
