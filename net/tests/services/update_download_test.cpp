// Scene blocks and file fragments from the update server into the callback and onto disk.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/result_codes.h"
#include "services/update_packets.h"
#include "services/update_fixture.h"

using namespace testing_support;

// Scripts whole answers of the update server and follows them through the client to the recorded
// callbacks and the files in the test's current folder. An asynchronous download returns 0 at once
// and tells its outcome through the callback, so these tests wait for a number of calls before
// they look at events or files. The synchronous download returns its outcome directly and makes no
// callback. Requests for files go out as 5609 and their fragments come back as 5610, while scene
// blocks use 5603 both ways.
class UpdateDownload : public UpdateServiceTest {
protected:
    // All the bodies become packets of one answer, so a single request receives the fragments one
    // after another.
    static ScriptedAnswer Fragments(const std::vector<std::string>& bodies) {
        ScriptedAnswer answer;
        for (const std::string& body : bodies) answer.packets.push_back({uint16_t{5610}, 0, body, 0});
        return answer;
    }
    // The fixed values come back in the request body checked below. fileName only goes into the
    // request: the name on disk comes from the fragments.
    int FileDownload(const std::string& saveDir, const std::string& fileName = "f.bin") {
        return Update().FileDownload(6, L"1.0", 2, fileName, 99, "remote/f.bin", saveDir);
    }
};

TEST_F(UpdateDownload, SceneBlocksArriveOneByOneUntilTheLast) {
    ScriptedAnswer blocks;
    blocks.packets.push_back({uint16_t{5603}, 0, SceneBlockBody(1, false, 2, "abc"), 0});
    blocks.packets.push_back({uint16_t{5603}, 0, SceneBlockBody(2, true, 2, ""), 0});
    m_server.Script(5603, blocks);
    ASSERT_EQ(Update().SceneDownload(1, 42, 3, 2, L"v9"), 0);
    ASSERT_TRUE(Calls().WaitFor(2));

    EXPECT_EQ(BodiesFor(5603).at(0), "<?xml version=\"1.0\"?>\n<NewDataSet><T_MusicList><SessionId/>"
                                     "<downtype>1</downtype><sceneid>42</sceneid><verno>v9</verno>"
                                     "<fileext>3</fileext><filecount>2</filecount></T_MusicList></NewDataSet>\n");
    std::vector<UpdateEvent> events = Events();
    // The body builder fixes the first and fifth values at 5 and 6. Between them stand the block
    // number, the last flag and the count, so block 1 of 2 reads 5, 1, 0, 2, 6.
    EXPECT_EQ(events[0].values, (std::vector<int32_t>{5, 1, 0, 2, 6}));
    EXPECT_EQ(events[0].data, "abc");
    // A last block without data is still delivered with its values, so a receiver must accept a
    // length of 0.
    EXPECT_EQ(events[1].values, (std::vector<int32_t>{5, 2, 1, 2, 6}));
    EXPECT_EQ(events[1].data, "");
}

TEST_F(UpdateDownload, BrokenSceneAnswersEndTheDownload) {
    struct Case { const char* name; ScriptedAnswer answer; int result; };
    std::string overlong = SceneBlockBody(1, true, 1, "abc");
    // The block is 24 prefix bytes and 3 of data. Cut to 26, it still announces 3 bytes but
    // carries 2.
    overlong.resize(overlong.size() - 1);   // announces one byte more than it carries
    // The receiver places a block by its number: a number outside the count, or a count
    // that changes within one download, never reaches it.
    ScriptedAnswer countChanges;
    countChanges.packets.push_back({uint16_t{5603}, 0, SceneBlockBody(1, false, 2, "a"), 0});
    // Block 3 of 3 is valid taken alone. It is refused only because the first block set the count
    // of this download to 2.
    countChanges.packets.push_back({uint16_t{5603}, 0, SceneBlockBody(3, true, 3, "b"), 0});
    // A refusal keeps the server's own code, here -9, while each malformed, foreign or missing
    // answer turns into kResultNetworkFailed.
    const Case cases[] = {
        {"refused", ScriptedAnswer::Packet(-9), -9},
        {"another command", ScriptedAnswer::Packet(0, SceneBlockBody(1, true, 1, "x"), uint16_t{5604}), kResultNetworkFailed},
        {"data longer than the block", ScriptedAnswer::Packet(0, overlong), kResultNetworkFailed},
        {"shorter than its prefix", ScriptedAnswer::Packet(0, "short"), kResultNetworkFailed},
        {"number beyond the count", ScriptedAnswer::Packet(0, SceneBlockBody(3, true, 2, "x")), kResultNetworkFailed},
        {"number 0", ScriptedAnswer::Packet(0, SceneBlockBody(0, true, 2, "x")), kResultNetworkFailed},
        {"count changes after the first block", countChanges, kResultNetworkFailed},
        {"server closes", ScriptedAnswer::CloseWithoutReply(), kResultNetworkFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetEvents();
        m_server.Script(5603, c.answer);
        ASSERT_EQ(Update().SceneDownload(1, 1, 1, 1, L""), 0);
        // Every good block before the broken one is delivered, then the one failure.
        const size_t goodBlocks = c.answer.packets.size() > 1 ? c.answer.packets.size() - 1 : 0;
        ASSERT_TRUE(Calls().WaitFor(goodBlocks + 1));
        ASSERT_EQ(Events().size(), goodBlocks + 1);
        EXPECT_EQ(Events().back().event, 5603);
        EXPECT_EQ(Events().back().result, c.result);
        EXPECT_FALSE(Events().back().hadData);
    }
}

TEST_F(UpdateDownload, TheFirstFragmentTruncatesAndLaterOnesAppend) {
    std::filesystem::create_directory("save");
    // The old text is longer than the new one, so writing over it without truncation would leave a
    // visible tail.
    WriteTextFile("save/f.bin", "old content");
    m_server.Script(5609, Fragments({FragmentBody("f.bin", 1, false, "AB"), FragmentBody("f.bin", 2, false, ""),
                                     FragmentBody("f.bin", 3, true, "CD")}));
    ASSERT_EQ(FileDownload("save/"), 0);
    // Three fragments and the closing call make four. The empty middle fragment gets its call too.
    ASSERT_TRUE(Calls().WaitFor(4));

    EXPECT_EQ(BodiesFor(5609).at(0), XmlBody("<DEVTYPE>6</DEVTYPE><VER>1.0</VER><FILETYPE>2</FILETYPE>"
                                             "<FILENAME>f.bin</FILENAME><FILESIZE>99</FILESIZE>"
                                             "<FILEPATH>remote/f.bin</FILEPATH>"));
    EXPECT_EQ(ReadText("save/f.bin"), "ABCD");
    std::vector<UpdateEvent> events = Events();
    ASSERT_EQ(events.size(), 4u);
    // The builder sends 11, 22 and 33 ahead of the fragment number. The record carries 11 and 33,
    // and the 22 is not passed on.
    EXPECT_EQ(events[0].values, (std::vector<int32_t>{11, 33, 1, 0}));   // the third value is kept
    EXPECT_EQ(events[0].name, "f.bin");
    EXPECT_EQ(events[0].savePath, "save/f.bin");
    EXPECT_EQ(events[2].data, "CD");
    // Failures also come without data, so a receiver tells the end of the file from an error by
    // the result 0.
    EXPECT_FALSE(events[3].hadData);   // the end of the file
    EXPECT_EQ(events[3].result, 0);

    // A fragment other than the first appends, also without a first one.
    ResetEvents();
    m_server.Script(5609, Fragments({FragmentBody("f.bin", 7, true, "EF")}));
    ASSERT_EQ(FileDownload("save/"), 0);
    ASSERT_TRUE(Calls().WaitFor(2));
    // Fragment 7 adds EF to the ABCD left by the first download, since only number 1 starts the
    // file afresh.
    EXPECT_EQ(ReadText("save/f.bin"), "ABCDEF");
}

TEST_F(UpdateDownload, OnlyPlainNamesFromTheServerAreWrittenAndFailedWritesAreReported) {
    struct Case { const char* name; std::string fileName; const char* saveDir; };
    // With an empty saveDir, plain joining of folder and name would give exactly this path, which
    // lies in the current folder where the check at the end looks.
    const std::string absolute = (std::filesystem::current_path() / "escaped.bin").string();
    // The first five cases fail on the name, the last one on opening a file in a folder that does
    // not exist. The caller gets the same code for both.
    const Case cases[] = {
        {"parent folder", "../escaped.bin", "save/"},
        {"dot dot", "..", "save/"},
        {"absolute path", absolute, ""},
        {"backslash", "..\\escaped.bin", "save/"},
        {"empty name", "", "save/"},
        {"folder missing", "f.bin", "missing/"},
    };
    std::filesystem::create_directory("save");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetEvents();
        m_server.Script(5609, Fragments({FragmentBody(c.fileName, 1, true, "AB")}));
        ASSERT_EQ(FileDownload(c.saveDir), 0);
        ASSERT_TRUE(Calls().WaitFor(1));
        // WaitFor returns at the first call, so the pause gives a wrongly sent second one, such as
        // an end of file after the failure, time to show up.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(Calls().Count(), 1u);
        EXPECT_EQ(Events().at(0).result, kResultFragmentNotWritten);
        EXPECT_FALSE(Events().at(0).hadData);
    }
    EXPECT_FALSE(std::filesystem::exists("escaped.bin"));
    // Where a backslash is an ordinary character, the backslash case would leave an oddly named
    // file inside save rather than outside it, and this check would catch that.
    EXPECT_TRUE(std::filesystem::is_empty("save"));
}

TEST_F(UpdateDownload, FragmentDownloadFailuresAreNetworkFailures) {
    struct Case { const char* name; ScriptedAnswer answer; };
    // The third case announces a name of 50 bytes and brings 5. In the fourth the whole fragment
    // is 31 bytes, so cutting it to 30 leaves a data length of 1 with no data behind it.
    const Case cases[] = {
        {"refused", ScriptedAnswer::Packet(-9, "", uint16_t{5610})},
        {"another command", ScriptedAnswer::Packet(0, FragmentBody("f.bin", 1, true, "x"), uint16_t{5611})},
        {"name longer than the body", ScriptedAnswer::Packet(0, LittleU32(50) + "short", uint16_t{5610})},
        {"data longer than the body",
         ScriptedAnswer::Packet(0, FragmentBody("f.bin", 1, true, "x").substr(0, 30), uint16_t{5610})},
        {"server closes", ScriptedAnswer::CloseWithoutReply()},
    };
    std::filesystem::create_directory("save");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetEvents();
        m_server.Script(5609, c.answer);
        ASSERT_EQ(FileDownload("save/"), 0);
        ASSERT_TRUE(Calls().WaitFor(1));
        EXPECT_EQ(Events().at(0).event, 5610);
        // Unlike a scene download, a refused file download does not pass on the server's -9: the
        // callback sees the general network failure.
        EXPECT_EQ(Events().at(0).result, kResultNetworkFailed);
    }
    EXPECT_TRUE(std::filesystem::is_empty("save"));
}

TEST_F(UpdateDownload, TheSynchronousDownloadWritesUnderTheCallersNameOrTheServers) {
    std::filesystem::create_directory("save");
    // The first body is 335 bytes: 35 of lengths, name and numbers, then 300 of data. That is well
    // above the size read in one part, so joining the parts is tested as well.
    m_server.Script(5609, Fragments({FragmentBody("server.bin", 1, false, std::string(300, 'a')),
                                     FragmentBody("server.bin", 2, true, "tail")}));
    // The last argument replaces the name in the fragments. When it is empty, as in the second
    // call, the server's name is used.
    EXPECT_EQ(Update().SynFileDownload(6, L"1.0", 2, 99, "remote/f.bin", "save/", "mine.bin"), 0);
    EXPECT_EQ(ReadText("save/mine.bin"), std::string(300, 'a') + "tail");
    EXPECT_FALSE(std::filesystem::exists("save/server.bin"));

    // A body shorter than 133 bytes is read in one part.
    m_server.Script(5609, Fragments({FragmentBody("server.bin", 1, true, "xy")}));
    EXPECT_EQ(Update().SynFileDownload(6, L"1.0", 2, 99, "remote/f.bin", "save/", ""), 0);
    EXPECT_EQ(ReadText("save/server.bin"), "xy");
    EXPECT_EQ(Calls().Count(), 0u);
}

TEST_F(UpdateDownload, TheSynchronousDownloadTriesAFailingNetworkOnlyAFewTimes) {
    struct Case { const char* name; ScriptedAnswer answer; int result; size_t requests; };
    // Only a lost connection is tried again, up to kFileDownloadAttempts requests. A refusal or an
    // unacceptable name is final after one request, since the server did answer.
    const Case cases[] = {
        {"server closes", ScriptedAnswer::CloseWithoutReply(), kResultNetworkFailed,
         static_cast<size_t>(UpdateNetWork::kFileDownloadAttempts)},
        {"refused", ScriptedAnswer::Packet(-9, "", uint16_t{5610}), -9, 1},
        {"not a plain name", Fragments({FragmentBody("../up.bin", 1, true, "x")}), kResultFragmentNotWritten, 1},
    };
    std::filesystem::create_directory("save");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_server.Script(5609, c.answer);
        // The server keeps its requests over all the cases, so each case counts only those added
        // since this point.
        const size_t before = m_server.RequestsFor(5609).size();
        EXPECT_EQ(Update().SynFileDownload(6, L"1.0", 2, 99, "remote/f.bin", "save/", ""), c.result);
        EXPECT_EQ(m_server.RequestsFor(5609).size() - before, c.requests);
    }
    EXPECT_FALSE(std::filesystem::exists("up.bin"));
    UseServers({"KMS"});
    // UseServers has just written the file and dropped the old client, so the removal must follow
    // it. The next Update() then makes a client with no configuration to read.
    std::filesystem::remove("config.ini");
    EXPECT_EQ(Update().SynFileDownload(6, L"1.0", 2, 99, "remote/f.bin", "save/", ""), -1);
}
