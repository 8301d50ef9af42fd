// Recordings uploaded through the real network library: an upload cut by a pause and
// resumed from its block, a service killed in the middle of one (the album is whole or
// absent, never half), and a finished recording whose move into place was cut.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "app/local_service.h"
#include "karvo/testing/temp_folder.h"
#include "karvonet/album_records.h"
#include "karvonet/upload_records.h"
#include "support/http_get.h"
#include "support/net_client.h"
#include "support/service_fixture.h"
#include "support/service_process.h"

namespace service_testing {
namespace {

namespace fs = std::filesystem;

// Bytes in a full upload block; the last block may be shorter. Blocks count from 1, so block n
// starts at byte (n - 1) * 10240: block 3 starts at 20480.
constexpr int kBlock = 10240;

// The fields of an announced recording, as the player's upload queue fills them.
class TestAlbum : public KPS_IAddAlbumInfo {
public:
    // The numbers are kept as wide strings in members because the getters hand out pointers into
    // them; those pointers hold only as long as the album object lives.
    TestAlbum(int uploadId, int score) : m_upId(std::to_wstring(uploadId)), m_score(std::to_wstring(score)) {}
    const wchar_t* GetSongCode() override { return L"1"; }
    const wchar_t* GetSongName() override { return L"茉莉花"; }
    const wchar_t* GetSongType() override { return L"1"; }
    const wchar_t* GetUploadSongName() override { return L"茉莉花"; }
    const wchar_t* GetSongUrl() override { return L""; }
    const wchar_t* GetPinyin() override { return L"MLH"; }
    const wchar_t* GetPlayTimeLength() override { return L"95"; }
    const wchar_t* GetSize() override { return L"200"; }
    const wchar_t* GetGeneralScore() override { return m_score.c_str(); }
    const wchar_t* GetFeelingScore() override { return L"70"; }
    const wchar_t* GetPitchScore() override { return L"90"; }
    const wchar_t* GetRhythmScore() override { return L"80"; }
    const wchar_t* GetTerminer() override { return L"6"; }
    const wchar_t* GetAlbumTime() override { return L"2026-12-17 20:00:00"; }
    const wchar_t* GetMasterVol() override { return L"0"; }
    const wchar_t* GetMusicVol() override { return L"0"; }
    const wchar_t* GetSyncAdjustVol() override { return L"0"; }
    const wchar_t* GetUpId() override { return m_upId.c_str(); }

private:
    std::wstring m_upId;
    std::wstring m_score;
};

// Writes size pseudo-random bytes to a file in the current folder and returns them for comparison.
// The seed is the size, so a given size gives the same bytes each run, and the varied content lets
// a lost, repeated or swapped block show up in the comparison. The temporary stream closes at the
// end of its statement, so the file is complete on return.
std::string WriteRecording(const std::string& name, size_t size) {
    std::string bytes(size, '\0');
    std::mt19937 random(static_cast<unsigned>(size));
    for (char& byte : bytes) byte = static_cast<char>(random());
    std::ofstream(name, std::ios::binary) << bytes;
    return bytes;
}

// The upload id the service grants for the file (0 when it refused).
int RequestUploadId(NetClient& client, const wchar_t* path) {
    client.Upload().RequestUploadID(L"wmv", path, L"take-key");
    std::optional<NetResult> grant = client.WaitFor(6201);
    if (!grant || grant->result != 0) return 0;
    auto [id, key] = std::any_cast<std::pair<int, std::wstring>>(grant->data);
    // The key given with the request comes back with the grant; a different one means the answer
    // belongs to something else and counts as a refusal.
    return key == L"take-key" ? id : 0;
}

// Block numbers of the 6203 events, in the order the client recorded them. The client keeps
// earlier results, so after a resumed upload the list covers the transfers before and after the
// break.
std::vector<int> AcknowledgedBlocks(NetClient& client) {
    std::vector<int> blocks;
    for (const NetResult& result : client.Results()) {
        if (result.event == 6203) blocks.push_back(std::any_cast<std::pair<int32_t, int32_t>>(result.data).first);
    }
    return blocks;
}

// The recording's address path from the final answer.
std::string RecordingPath(const NetResult& final) {
    const auto items = std::any_cast<std::vector<UploadResultItem>>(final.data);
    if (items.size() != 1) return {};
    const std::string url(items[0].URL.begin(), items[0].URL.end());
    // Cuts off whatever stands before the path, so an address ending in /recordings/7.wmv yields
    // just /recordings/7.wmv, ready for HttpGet(). An address without that part yields an empty
    // string.
    const size_t path = url.find("/recordings/");
    return path == std::string::npos ? std::string() : url.substr(path);
}

// Asks for the member's albums and counts the records in the answer. 0 also stands for a missing
// or refused answer, and playId is left untouched unless there is a first album to take it from.
int AlbumCount(NetClient& client, int* playId = nullptr) {
    client.Main().GetAlbumInfo(1, 6);
    std::optional<NetResult> page = client.WaitFor(2549);
    if (!page || page->result != 0) return 0;
    const auto albums = std::any_cast<std::vector<AlbumMicRecord>>(page->data);
    if (playId && !albums.empty()) *playId = std::stoi(albums[0].PLAYID);
    return static_cast<int>(albums.size());
}

// Adds nothing to ServiceTest; it only gives these tests a suite name of their own.
class UploadTest : public ServiceTest {};

// The file has 12 * 10240 + 777 = 123657 bytes, so it goes as 13 blocks, the last of 777 bytes.
// Blocks 1 to 12 are each acknowledged by a 6203 event, while the end of the upload is reported by
// 6202, which is why the expected list stops at 12.
TEST_F(UploadTest, APausedUploadGoesOnFromItsBlockAndBecomesAnAlbum) {
    NetClient client;
    ASSERT_EQ(client.LogIn("alice", kAlicePassword), 0);
    client.Upload().SetBreakInfoFile("upload_resume.xml");
    const std::string bytes = WriteRecording("take.wmv", 12 * kBlock + 777);
    const int id = RequestUploadId(client, L"take.wmv");
    ASSERT_NE(id, 0);

    // The pause comes right after block 4 is acknowledged, from the transfer's own thread.
    client.SetHook([&client](const NetResult& result) {
        // The event is tested first because any_cast throws when the data is of another type.
        if (result.event == 6203 && std::any_cast<std::pair<int32_t, int32_t>>(result.data).first == 4)
            client.Upload().PauseUpload();
    });
    ASSERT_EQ(client.Upload().SongFileUpload(id, "take.wmv"), 0);
    // Waits until the pause is reported, so that the hook is not removed and the upload not
    // started again while the first transfer is still under way.
    ASSERT_TRUE(client.WaitFor(6205));
    client.SetHook(nullptr);
    EXPECT_EQ(AcknowledgedBlocks(client), (std::vector<int>{1, 2, 3, 4}));
    // An upload alone makes no album; that takes the KPSAddAlbumInfo call further down.
    EXPECT_EQ(AlbumCount(client), 0);

    // The same id and file as before, which is what lets the transfer continue instead of starting
    // over.
    ASSERT_EQ(client.Upload().SongFileUpload(id, "take.wmv"), 0);
    std::optional<NetResult> final = client.WaitFor(6202);
    ASSERT_TRUE(final);
    ASSERT_EQ(final->result, 0);
    // Resumed at block 5: no block went twice.
    EXPECT_EQ(AcknowledgedBlocks(client), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    const std::string path = RecordingPath(*final);
    EXPECT_EQ(path, "/recordings/" + std::to_string(id) + ".wmv");
    std::optional<HttpAnswer> served = HttpGet(Service().Ports().Of(karvo::service::ServiceKind::HTTP), path);
    ASSERT_TRUE(served);
    // Compared inside EXPECT_TRUE so that a mismatch does not print both recordings, over 120 KB
    // of binary each.
    EXPECT_TRUE(served->body == bytes);

    TestAlbum album(id, 87);
    ASSERT_EQ(client.Main().KPSAddAlbumInfo(&album), 0);
    std::optional<NetResult> added = client.WaitFor(6302);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->result, 0);
    int playId = 0;
    EXPECT_EQ(AlbumCount(client, &playId), 1);
    // The id in the answer to the announcement has to be the one the album list shows.
    EXPECT_EQ(playId, std::stoi(std::any_cast<std::vector<std::wstring>>(added->data).at(0)));
    // Announced again (the answer was lost): "already there", and still one album.
    ASSERT_EQ(client.Main().KPSAddAlbumInfo(&album), 0);
    EXPECT_EQ(client.WaitFor(6302)->result, -143);
    EXPECT_EQ(AlbumCount(client), 1);
}

// Works on the service's upload store directly, without a client, to reach a state between two
// steps of finishing. The 2 * 10240 + 5 = 20485 bytes make three blocks, the third of 5 bytes.
TEST_F(UploadTest, AFinishedRecordingWhoseMoveWasCutIsInPlaceAfterTheNextStart) {
    karvo::service::Uploads& uploads = Service().Context().uploads;
    std::optional<karvo::service::UploadState> upload = uploads.Begin(MemberId("alice"), "wmv", 2 * kBlock + 5);
    ASSERT_TRUE(upload);
    const std::string bytes = WriteRecording("take.wmv", 2 * kBlock + 5);
    for (int block = 1; block <= 3; ++block) {
        // substr stops at the end of the text, so block 3, starting at 20480, gets the remaining 5
        // bytes.
        ASSERT_TRUE(uploads.StoreBlock(*upload, block, std::string_view(bytes).substr((block - 1) * kBlock, kBlock)));
        // The test keeps the position itself; after the loop nextBlock is 4, one past the last
        // block.
        upload->nextBlock = block + 1;
    }
    std::optional<std::string> name = uploads.Finish(*upload);
    ASSERT_TRUE(name);
    // As if the service died after the commit and before the file was moved.
    fs::rename(uploads.RecordingFile(*name), uploads.PartFile(upload->id));
    StopService();
    StartService();
    // The store is fetched anew because the uploads reference above belongs to the service that
    // was stopped.
    EXPECT_EQ(FileText(Service().Context().uploads.RecordingFile(*name)), bytes);
}

// The real program, killed in the middle of an upload and started again.
TEST(UploadRestart, AKilledServiceHasNoAlbumUntilTheResumedRecordingIsWhole) {
    TempFolder data, program;
    std::string error;
    ASSERT_TRUE(karvo::service::LocalService::AddMember(data.Path(), "alice", kAlicePassword, error)) << error;
    // Declared after the folders, so on any way out the process is ended before its folders are
    // destroyed.
    ServiceProcess service(data.Path(), program.Path(), {"--quiet"});
    ASSERT_TRUE(service.Start()) << service.Output();
    const fs::path previous = fs::current_path();
    fs::current_path(program.Path());
    // Restores the current folder on every return, including the early ones of failed ASSERTs, and
    // before the program folder it leaves is destroyed.
    struct Back {
        fs::path folder;
        ~Back() { fs::current_path(folder); }
    } back{previous};

    auto client = std::make_unique<NetClient>();
    ASSERT_EQ(client->LogIn("alice", kAlicePassword), 0);
    client->Upload().SetBreakInfoFile("upload_resume.xml");
    // 9 * 10240 + 100 = 92260 bytes, ten blocks, of which the first nine are acknowledged by 6203.
    const std::string bytes = WriteRecording("take.wmv", 9 * kBlock + 100);
    const int id = RequestUploadId(*client, L"take.wmv");
    ASSERT_NE(id, 0);
    // End() returns only after the process is reaped, so the service is gone for certain before
    // the client goes on from block 3.
    client->SetHook([&service](const NetResult& result) {
        if (result.event == 6203 && std::any_cast<std::pair<int32_t, int32_t>>(result.data).first == 3)
            service.End(SIGKILL);
    });
    ASSERT_EQ(client->Upload().SongFileUpload(id, "take.wmv"), 0);
    std::optional<NetResult> cut = client->WaitFor(6202);
    ASSERT_TRUE(cut);
    // A broken connection ends the transfer with 6202 and an error, unlike a pause, which reports
    // 6205.
    EXPECT_EQ(cut->result, -15004);
    // Left in place, the hook would kill the restarted service if block 3 were acknowledged again.
    client->SetHook(nullptr);

    // End() already joined the reader and cleared the pid, so the same object can start again on
    // the same data. The client is kept too, without a new login call.
    ASSERT_TRUE(service.Start()) << service.Output();
    EXPECT_EQ(AlbumCount(*client), 0);

    ASSERT_EQ(client->Upload().SongFileUpload(id, "take.wmv"), 0);
    std::optional<NetResult> final = client->WaitFor(6202);
    ASSERT_TRUE(final);
    ASSERT_EQ(final->result, 0);
    const std::vector<int> acknowledged = AcknowledgedBlocks(*client);
    ASSERT_FALSE(acknowledged.empty());
    // Only the last number is checked, which leaves open at which block the transfer resumed; the
    // file comparison below proves the content.
    EXPECT_EQ(acknowledged.back(), 9);
    EXPECT_EQ(FileText(data.Path() / "recordings" / (std::to_string(id) + ".wmv")), bytes);
    TestAlbum album(id, 0);
    ASSERT_EQ(client->Main().KPSAddAlbumInfo(&album), 0);
    EXPECT_EQ(client->WaitFor(6302)->result, 0);
    EXPECT_EQ(AlbumCount(*client), 1);
    // The client goes first, so the service is asked to stop with no test client left connected.
    client.reset();
    const int status = service.End(SIGTERM);
    // SIGTERM must lead to a normal exit with code 0; death by the signal itself, or by the
    // SIGKILL that End() falls back on, fails here.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << service.Output();
}

}  // namespace
}  // namespace service_testing
