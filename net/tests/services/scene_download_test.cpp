/*
 * Tests how a scene file arrives as numbered blocks and how its version is asked for, with a
 * scripted server giving the answers. ReadSceneBlock is tested alone first, because it decides
 * which blocks are handed out; the other tests run downloads on their own threads and look at the
 * recorded callbacks. A block gives a callback with data, and a failure gives one without.
 * WaitForEnd must come before the callbacks of a download are counted, or a late one could be
 * missed.
 */
#include "services/scene_download.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/result_codes.h"
#include "services/song_service_fixture.h"

using namespace testing_support;

class SceneDownload : public SongServiceTest {
protected:
    // Wraps a block body as a successful answer to request 5603.
    static ScriptedPacket Block(const std::string& body) { return ScriptedPacket{5603, 0, body, 0}; }

    std::vector<SceneBlockCopy> Blocks() {
        std::vector<SceneBlockCopy> blocks;
        // Failure reports carry no data and are left out here, so tests that expect one also check
        // the total count.
        for (const RecordedCall& call : Calls().Calls())
            if (call.hadData) blocks.push_back(std::any_cast<SceneBlockCopy>(call.data));
        return blocks;
    }

    // Waits until the download's thread has ended, so no later callback is missed.
    void WaitForEnd() {
        // Waits for at most about one second, 200 times 5 ms, so a download that hangs fails the
        // test instead of blocking it.
        for (int i = 0; i < 200 && Song().ThreadRecordCount() != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(Song().ThreadRecordCount(), 0u);
    }
};

TEST(ReadSceneBlock, ChecksLengthsAndNumbersBeforeHandingABlockOut) {
    struct Case {
        const char* name;
        std::string body;
        // The block count announced by earlier blocks, with 0 meaning that there was none and the
        // first block may set it.
        uint32_t countBefore;
        bool accepted;
    };
    // The optional last argument of SceneBlock is added to the announced data length. For the four
    // bytes of "data", -2 announces 2 and is accepted, 1 announces 5 and runs past the body, and
    // -5 gives -1, which becomes a huge number when read as unsigned.
    const Case cases[] = {
        {"whole block", SceneBlock(1, 2, 0, 3, 5, "data"), 0, true},
        {"data shorter than the body", SceneBlock(1, 2, 0, 3, 5, "data", -2), 0, true},
        {"no data", SceneBlock(1, 1, 1, 1, 5, ""), 0, true},
        {"shorter than the prefix", SceneBlock(1, 1, 1, 1, 5, "").substr(0, 23), 0, false},
        {"data length past the body", SceneBlock(1, 1, 1, 1, 5, "data", 1), 0, false},
        {"data length that wraps", SceneBlock(1, 1, 1, 1, 5, "data", -5), 0, false},
        {"block number 0", SceneBlock(1, 0, 0, 3, 5, "d"), 0, false},
        {"block number past the count", SceneBlock(1, 4, 0, 3, 5, "d"), 0, false},
        {"no blocks announced", SceneBlock(1, 1, 1, 0, 5, "d"), 0, false},
        {"count other than the earlier blocks'", SceneBlock(1, 2, 0, 4, 5, "d"), 3, false},
        {"count as the earlier blocks'", SceneBlock(1, 2, 0, 3, 5, "d"), 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Goes in as the earlier count and comes out as the accepted block's count, so that the
        // following blocks can be held to it.
        uint32_t count = c.countBefore;
        std::optional<SceneBlockRecord> block = ReadSceneBlock(c.body.data(), c.body.size(), count);
        ASSERT_EQ(block.has_value(), c.accepted);
        if (!block) continue;
        EXPECT_LE(static_cast<size_t>(block->dataLength), c.body.size() - kSceneBlockPrefix);
        // The record points into the body and holds no copy, so it is valid only as long as the
        // body is.
        EXPECT_EQ(block->data, c.body.data() + kSceneBlockPrefix);
        EXPECT_EQ(static_cast<uint32_t>(block->blockCount), count);
    }
}

TEST_F(SceneDownload, OneBlockFileGivesOneCallbackWithItsRecord) {
    ScriptedAnswer answer;
    answer.packets.push_back(Block(SceneBlock(7, 1, 1, 1, 8, "picture")));
    m_server.Script(5603, answer);
    // The result is the request number, 1 for the first request of this object. It is not passed
    // on in the callback, whose count is 0.
    EXPECT_EQ(Song().SceneDownload(1, 3, 1, 1, L"v1"), 1);
    WaitForEnd();
    RecordedCall call = OnlyCall();
    EXPECT_EQ(call.event, 5603);
    EXPECT_EQ(call.result, 0);
    EXPECT_EQ(call.count, 0);
    SceneBlockCopy block = std::any_cast<SceneBlockCopy>(call.data);
    EXPECT_EQ(block.record.firstValue, 7);
    EXPECT_EQ(block.record.blockNumber, 1);
    EXPECT_EQ(block.record.lastFlag, 1);
    EXPECT_EQ(block.record.blockCount, 1);
    EXPECT_EQ(block.record.fifthValue, 8);
    EXPECT_EQ(block.record.dataLength, 7);
    EXPECT_EQ(block.data, "picture");
}

TEST_F(SceneDownload, BlocksArriveInOrderUntilTheLast) {
    ScriptedAnswer answer;
    answer.packets.push_back(Block(SceneBlock(0, 1, 0, 3, 0, "aa")));
    answer.packets.push_back(Block(SceneBlock(0, 2, 0, 3, 0, "bb")));
    answer.packets.push_back(Block(SceneBlock(0, 3, 1, 3, 0, "c")));
    // The third block has the last flag set, which ends the download. This further block must
    // therefore not reach the callback.
    answer.packets.push_back(Block(SceneBlock(0, 3, 0, 3, 0, "after the last")));
    m_server.Script(5603, answer);
    Song().SceneDownload(1, 3, 1, 1, L"v1");
    WaitForEnd();
    std::vector<SceneBlockCopy> blocks = Blocks();
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].data + blocks[1].data + blocks[2].data, "aabbc");
    EXPECT_EQ(Calls().Count(), 3u);
}

// Every case begins with one good block, so the failure hits a download that has already delivered
// data. That block stays delivered, and one report without data follows.
TEST_F(SceneDownload, FailuresEndTheDownloadWithOneReport) {
    struct Case {
        const char* name;
        std::vector<ScriptedPacket> packets;
        bool closeAfter;
        int result;
    };
    // A packet of another command between blocks counts as a network failure, while a negative
    // result in the answer is passed on unchanged. In the fourth case one byte of data is
    // announced as 10, and in the fifth, block 3 follows a count of 2.
    const Case cases[] = {
        {"keep-alive between blocks", {Block(SceneBlock(0, 1, 0, 2, 0, "a")), {77, 0, "", 0}}, false,
         kResultNetworkFailed},
        {"server's code", {Block(SceneBlock(0, 1, 0, 2, 0, "a")), {5603, -12, "", 0}}, false, -12},
        {"connection closed", {Block(SceneBlock(0, 1, 0, 2, 0, "a"))}, true, kResultNetworkFailed},
        {"data length past the block", {Block(SceneBlock(0, 1, 0, 2, 0, "a")), Block(SceneBlock(0, 2, 1, 2, 0, "b", 9))},
         false, kResultBadReplyBody},
        {"block number past the count", {Block(SceneBlock(0, 1, 0, 2, 0, "a")), Block(SceneBlock(0, 3, 1, 2, 0, "b"))},
         false, kResultBadReplyBody},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Calls from the previous case would spoil the count of two. The decoder is set again
        // after the reset, so that block data is recorded in a form the test can read.
        Calls().Reset();
        Calls().SetDecoder(&DecodeSongEvent);
        ScriptedAnswer answer;
        answer.packets = c.packets;
        answer.closeAfter = c.closeAfter;
        m_server.Script(5603, answer);
        Song().SceneDownload(1, 3, 1, 1, L"v1");
        WaitForEnd();
        auto calls = Calls().Calls();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_TRUE(calls[0].hadData);
        EXPECT_EQ(calls[1].result, c.result);
        EXPECT_FALSE(calls[1].hadData);
        EXPECT_EQ(calls[1].event, 5603);
    }
}

TEST_F(SceneDownload, OneFailingDownloadDoesNotEndAnother) {
    // Scene 1 fails at once; scene 2 answers later, after that failure.
    m_server.ScriptWith(5603, [](const RecordedRequest& request) {
        if (request.body.find("<sceneid>1</sceneid>") != std::string::npos) return ScriptedAnswer::CloseWithoutReply();
        ScriptedAnswer answer;
        // The delay lets scene 1 fail while scene 2 is still waiting for its first block, which is
        // when a shared stop signal would do harm.
        answer.delayMs = 100;
        answer.packets.push_back(Block(SceneBlock(0, 1, 0, 2, 0, "x")));
        answer.packets.push_back(Block(SceneBlock(0, 2, 1, 2, 0, "y")));
        return answer;
    });
    // The second argument is the scene id. Scene 2 is started first, so its download is already
    // under way when the other one fails.
    Song().SceneDownload(1, 2, 1, 1, L"v");
    Song().SceneDownload(1, 1, 1, 1, L"v");
    WaitForEnd();
    std::vector<SceneBlockCopy> blocks = Blocks();
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[1].record.lastFlag, 1);
    EXPECT_EQ(Calls().Count(), 3u);   // the failure of scene 1 and the two blocks of scene 2
}

TEST_F(SceneDownload, WithoutSceneServerVersionReportsMissingAddressAndDownloadNothing) {
    ConfigureServers({"KDS"});
    Song().SceneDownload(1, 3, 1, 1, L"v");
    // The version request has number 2, so the download before it took number 1 even though it had
    // no server. The single callback is for 5605, which means that the download ended without a
    // report.
    EXPECT_EQ(Song().GetSceneVersion(1, 3, 1), 2);
    WaitForEnd();
    RecordedCall call = OnlyCall();
    EXPECT_EQ(call.event, 5605);
    EXPECT_EQ(call.result, kResultNoServerAddress);
    EXPECT_EQ(m_server.ConnectionCount(), 0);
}

TEST_F(SceneDownload, VersionReportsTheLastRowOrItsFailure) {
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        int result;
        std::wstring version;
    };
    // With several rows the last one counts, here 2012 and not 1. A reply without rows and a reply
    // that is not compressed give different codes, and the server's own -3 is passed through.
    const Case cases[] = {
        {"several rows", ScriptedAnswer::Compressed(
                             "<ROOT><ITEM><VERNO>1</VERNO></ITEM><ITEM><VERNO>2012</VERNO></ITEM></ROOT>"), 0, L"2012"},
        {"no rows", ScriptedAnswer::Compressed("<ROOT/>"), kResultNoRows, L""},
        {"not compressed", ScriptedAnswer::Packet(0, "<ROOT/>"), kResultBadReplyBody, L""},
        {"refused", ScriptedAnswer::Packet(-3), -3, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Calls().Reset();
        Calls().SetDecoder(&DecodeSongEvent);
        m_server.Script(5605, c.answer);
        // The number is kept because it differs from case to case. A successful callback repeats
        // it as its count, and a failed one has 0.
        const int requestNo = Song().GetSceneVersion(1, 3, 1);
        RecordedCall call = OnlyCall();
        EXPECT_EQ(call.event, 5605);
        EXPECT_EQ(call.result, c.result);
        EXPECT_EQ(call.count, c.result == 0 ? requestNo : 0);
        // The data is read only on success, because any_cast throws when no string is stored.
        if (c.result == 0) {
            EXPECT_EQ(std::any_cast<std::wstring>(call.data), c.version);
        }
    }
}
