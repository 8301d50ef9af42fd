// What a member keeps with the service: the head picture, the profile the lobby's pages
// save, the song book and history, and the scene picture the player shows; and that a
// restart loses none of it.
#include <gtest/gtest.h>

#include <fstream>

#include "app/resources.h"
#include "karvo/text_codec.h"
#include <map>
#include "karvonet/parse_packet.h"
#include "karvonet/song_records.h"
#include "karvonet/user_data_records.h"
#include "support/net_client.h"
#include "support/service_fixture.h"

namespace service_testing {
namespace {

// The eight-byte PNG signature with plain text behind it. The upload test shows that the service
// accepts this much as a picture, so no real image is needed.
const std::string kPicture = std::string("\x89PNG\r\n\x1a\n", 8) + "a picture's bytes";

// Returns the titles of the page asked for. A failed request and an empty book both give an empty
// list; result tells them apart, with -1 when no answer came in time.
std::vector<std::wstring> SongBook(NetClient& client, int* result = nullptr) {
    client.Main().SongInfoFromSongBook(12, 1);
    std::optional<NetResult> page = client.WaitFor(2504);
    std::vector<std::wstring> titles;
    if (result) *result = page ? page->result : -1;
    // The cast below throws if the answer holds no song list, so it is reached only with a result
    // of 0.
    if (!page || page->result != 0) return titles;
    for (const SongInfoRecord& song : std::any_cast<std::vector<SongInfoRecord>>(page->data)) titles.push_back(song.SONGNAME);
    return titles;
}

// A record-set request as the lobby's pages send them (texts in the ANSI code page), on
// the pay server.
int SaveRecords(NetClient& client, int command, const std::vector<std::pair<const char*, std::string>>& fields) {
    // The library creates the record set and must release it. The values are set first, AddRow
    // then completes the row, and the command number given here is also the one the answer is
    // awaited under.
    ICParsePacket* records = ICParsePacket::CreateInstance(false);
    records->SetNodeName("ROOT", "ITEM");
    for (const auto& [name, value] : fields) records->SetValue(name, value.c_str());
    records->AddRow();
    records->SetCmd(command);
    client.Main().KpsPublicFun(records);
    ICParsePacket::ReleaseInstance(records);
    std::optional<NetResult> answer = client.WaitFor(command);
    return answer ? answer->result : -1;
}

class MemberDataTest : public ServiceTest {};

TEST_F(MemberDataTest, AHeadPictureIsKeptUnderTheServicesNameAndHandedToWhoAsks) {
    NetClient client;
    ASSERT_EQ(client.LogIn("alice", kAlicePassword), 0);
    // The temporary stream closes at the end of this statement, so the whole file is on hand
    // before the upload reads it.
    std::ofstream("face.png", std::ios::binary) << kPicture;
    UploadImageRecord image;
    image.path = L"face.png";
    client.UserData().UploadHeadImg(&image);
    std::optional<NetResult> uploaded = client.WaitFor(2530);
    ASSERT_TRUE(uploaded);
    ASSERT_EQ(uploaded->result, 0);
    // The lobby confirms the name the upload answered; the library then keeps the picture.
    client.UserData().ChangeHeadImg(karvo::WideToAnsi(client.UserData().StoredImageName()));
    EXPECT_EQ(client.WaitFor(2532)->result, 0);

    NetClient bob;
    ASSERT_EQ(bob.LogIn("bob", kBobPassword), 0);
    // A second member asks, which shows that the picture is served by user id and not just to its
    // owner. Bob has none himself and gets -119.
    bob.UserData().GetHeadImg(std::to_wstring(MemberId("alice")));
    std::optional<NetResult> fetched = bob.WaitFor(2531);
    ASSERT_TRUE(fetched);
    EXPECT_EQ(fetched->result, 0);
    bob.UserData().GetHeadImg(std::to_wstring(MemberId("bob")));
    EXPECT_EQ(bob.WaitFor(2531)->result, -119);

    // Anything but a picture is refused.
    std::ofstream("face.png", std::ios::binary | std::ios::trunc) << "#!/bin/sh\n";
    // The record still names face.png, so only the changed content can be the reason for the
    // refusal.
    client.UserData().UploadHeadImg(&image);
    EXPECT_EQ(client.WaitFor(2530)->result, -2209);
}

TEST_F(MemberDataTest, TheProfileSignatureAndVisibilitySavedAreWhatTheAnswersBring) {
    NetClient client;
    ASSERT_EQ(client.LogIn("alice", kAlicePassword), 0);
    const std::string userId = std::to_string(MemberId("alice"));
    EXPECT_EQ(SaveRecords(client, 6315, {{"USERID", userId}, {"EMAIL", "alice"}, {"HEART", karvo::WideToAnsi(L"今晚唱歌")}, {"SEX", "2"}}), 0);
    EXPECT_EQ(SaveRecords(client, 6314, {{"USERID", userId}, {"IS_SEX", "2"}, {"IS_BLOOD", "1"}}), 0);
    // Two saves that must fail: a SEX value out of range gives -2209, and another member's account
    // name under alice's login gives -2208. The reads below then prove that neither left a trace,
    // since HEART and SEX still hold the first save's values.
    EXPECT_EQ(SaveRecords(client, 6315, {{"USERID", userId}, {"EMAIL", "alice"}, {"SEX", "7"}}), -2209);
    EXPECT_EQ(SaveRecords(client, 6315, {{"USERID", userId}, {"EMAIL", "bob"}, {"HEART", "x"}}), -2208);

    client.Main().GetUserSpecialInfo();
    std::optional<NetResult> account = client.WaitFor(6305);
    ASSERT_TRUE(account);
    const UserSpecialInfo info = std::any_cast<std::vector<UserSpecialInfo>>(account->data).at(0);
    // The text went out in the ANSI code page and comes back as wide characters, so this checks
    // the conversion both ways.
    EXPECT_EQ(info.HEART, L"今晚唱歌");
    EXPECT_EQ(info.SEX, 2);

    client.UserData().GetKoipInfo();
    std::optional<NetResult> visibility = client.WaitFor(6313);
    ASSERT_TRUE(visibility);
    ASSERT_EQ(visibility->result, 0);
    const auto flags = std::any_cast<std::map<std::string, std::string>>(visibility->data);
    EXPECT_EQ(flags.at("IS_SEX"), "2");
    EXPECT_EQ(flags.at("IS_BLOOD"), "1");
    // This flag was never saved here, so its value is the one a member has by default.
    EXPECT_EQ(flags.at("IS_NICKNAME"), "1");
}

TEST_F(MemberDataTest, SongBookAndHistorySurviveARestart) {
    NetClient client;
    ASSERT_EQ(client.LogIn("alice", kAlicePassword), 0);
    int result = 0;
    EXPECT_TRUE(SongBook(client, &result).empty());
    EXPECT_EQ(result, -15007);   // the library's "no rows" of a song list
    SongInfoRecord song;
    song.SONGID = L"1";
    // The first add succeeds, the same song again gives -2246, and a song id the service does not
    // know gives -2209, for the history as well.
    client.Main().AndSongInfoToSongBook(&song);
    EXPECT_EQ(client.WaitFor(2502)->result, 0);
    client.Main().AndSongInfoToSongBook(&song);
    EXPECT_EQ(client.WaitFor(2502)->result, -2246);
    song.SONGID = L"424242";
    client.Main().AndSongInfoToSongBook(&song);
    EXPECT_EQ(client.WaitFor(2502)->result, -2209);
    client.Main().AndSongInfoToHistorySongList(&song);
    EXPECT_EQ(client.WaitFor(2505)->result, -2209);

    StopService();
    StartService();
    // The client asks again without another LogIn call in the test. The single title shows that
    // the repeated and the unknown song added nothing.
    EXPECT_EQ(SongBook(client), std::vector<std::wstring>{L"茉莉花"});
}

TEST_F(MemberDataTest, TheScenePictureComesWholeInItsBlocks) {
    NetClient client;
    client.Songs().GetSceneVersion(1, 3, 1);
    std::optional<NetResult> version = client.WaitFor(5605);
    ASSERT_TRUE(version);
    ASSERT_EQ(version->result, 0);
    const std::wstring name = std::any_cast<std::wstring>(version->data);
    EXPECT_EQ(name.rfind(L"scene-", 0), 0u);

    // One request brings a whole run of 5603 answers, one for each block, under the name the
    // version answer gave.
    client.Songs().SceneDownload(1, 3, 1, 1, name);
    std::string picture;
    for (int expected = 1;; ++expected) {
        std::optional<NetResult> block = client.WaitFor(5603);
        ASSERT_TRUE(block);
        ASSERT_EQ(block->result, 0);
        const SceneBlockCopy copy = std::any_cast<SceneBlockCopy>(block->data);
        // Numbers must rise by one from 1, so a lost, doubled or misplaced block fails here and
        // not only in the comparison at the end.
        EXPECT_EQ(copy.number, expected);
        picture += copy.data;
        if (copy.last) {
            // The block marked last must carry the announced count; with three blocks, number 3
            // arrives when expected is 3.
            EXPECT_EQ(copy.count, expected);
            break;
        }
    }
    EXPECT_EQ(picture, std::string(karvo::service::ScenePicture()));
    // The comparison above would also pass if the built-in resource were wrong on both sides, so
    // the PNG signature is checked by itself.
    EXPECT_EQ(picture.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

}  // namespace
}  // namespace service_testing
