// The block transfer against the stand-in server over real TCP.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/result_codes.h"
#include "services/upload_fixture.h"

using namespace testing_support;

namespace {

// Runs whole uploads through SongFileUpload and compares the blocks the server received, the
// callbacks and the resume row left behind. Event 6203 reports an acknowledged block; a transfer
// ends with 6202 for the final reply or a failure, 6204 for repeated refusals, 6205 for a pause or
// 6206 for a cancel. The call returns before the transfer is done, so each test waits for the end
// event before it checks results. Answers queued with ScriptOnce are used up in order before the
// standing script applies.
constexpr size_t kBlock = 10240;
// The final reply of a good upload: one row with id 7, which the first test reads back from the
// callback.
const std::string kRows = ResultRowsXml(7, "http://store/7.wmv");

}  // namespace

class UploadTransfer : public UploadServiceTest {
protected:
    void SetUp() override {
        UploadServiceTest::SetUp();
        // The path belongs to the service object, so a test that calls Restart must set it again.
        Upload().SetBreakInfoFile("resume.xml");
    }
    // The resume row of an upload: its block, or 0 when it has none.
    int ResumeBlock(int uploadId) {
        BreakInfo row;
        row.uploadID = uploadId;
        return Upload().ReadBreakInfo(row) == 1 ? row.blockseq : 0;
    }
    // The server keeps its requests for the whole test; from skips those of earlier cases.
    std::vector<uint32_t> SentBlockNumbers(size_t from = 0) {
        std::vector<uint32_t> numbers;
        std::vector<BlockRequest> blocks = Blocks();
        for (size_t i = from; i < blocks.size(); ++i) numbers.push_back(blocks[i].block);
        return numbers;
    }
    std::vector<int32_t> AckedBlocks() {
        std::vector<int32_t> acked;
        // The data of a 6203 event is a pair, block and upload id; only the block is taken.
        for (const UploadEvent& e : EventsOf(6203)) acked.push_back(e.ints.at(0));
        return acked;
    }
};

TEST_F(UploadTransfer, SendsEachFileSizeInNumberedBlocksAndReportsTheStoredFile) {
    struct Case { size_t size; std::vector<size_t> lengths; };
    const Case cases[] = {
        {0, {0}},                         // an empty file is one last block of length 0
        {kBlock, {kBlock}},               // one block: no full-block loop
        {kBlock + 1, {kBlock, 1}},        // the second block carries the one byte at 10,240
        {3 * kBlock - 5, {kBlock, kBlock, kBlock - 5}},
    };
    m_server.ScriptWith(6202, AcknowledgingServer(kRows));
    int uploadId = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        ResetEvents();
        // ResetEvents clears only the callbacks, so the blocks already received are counted to
        // find where this case begins.
        const size_t before = Blocks().size();
        const std::string file = MakeFile("take.wav", c.size);
        // Each case takes a new upload id, so no resume row of an earlier case can move its first
        // block.
        ASSERT_EQ(Upload().SongFileUpload(++uploadId, file), 0);
        ASSERT_TRUE(WaitForEvent(6202));

        std::vector<BlockRequest> blocks = Blocks();
        ASSERT_EQ(blocks.size() - before, c.lengths.size());
        const std::string content = Pattern(c.size);
        for (size_t i = 0; i < c.lengths.size(); ++i) {
            const BlockRequest& block = blocks[before + i];
            EXPECT_EQ(block.uploadId, static_cast<uint32_t>(uploadId));
            // Block numbers start at 1 while offsets start at 0: block 2 holds the bytes from
            // 10240 on.
            EXPECT_EQ(block.block, i + 1);
            EXPECT_EQ(block.last, i + 1 == c.lengths.size());
            EXPECT_EQ(block.length, c.lengths[i]);
            EXPECT_EQ(block.data, content.substr(i * kBlock, c.lengths[i]));
        }
        // The last block is answered by the final reply, not by a 6203, so one acknowledgement
        // fewer than blocks is reported.
        EXPECT_EQ(EventsOf(6203).size(), c.lengths.size() - 1);
        const UploadEvent done = EventsOf(6202).at(0);
        EXPECT_EQ(done.result, 0);
        ASSERT_EQ(done.items.size(), 1u);
        EXPECT_EQ(done.items[0].ID, 7);
        EXPECT_EQ(done.items[0].URL, L"http://store/7.wmv");
        EXPECT_GT(done.count, 0);                 // the inflated reply's length
        // Nothing waits between the callback and this read, so the row must be gone before 6202 is
        // reported.
        EXPECT_EQ(ResumeBlock(uploadId), 0);      // a finished upload loses its row
    }
}

TEST_F(UploadTransfer, AcknowledgementsDecideTheNextBlockWithinTheFile) {
    struct Case {
        const char* name;
        ScriptedAnswer firstAnswer;
        std::vector<uint32_t> sent;
        std::vector<int32_t> acked;
    };
    ScriptedAnswer staleThenCurrent = AckAnswer(0);
    // Both acknowledgements answer block 1. After ignoring the stale 0 the transfer must read on
    // rather than resend, so block 1 is sent once.
    staleThenCurrent.packets.push_back(AckAnswer(1).packets[0]);
    // With five blocks, an acknowledgement of 3 makes 4 the next block, so 2 and 3 are never sent.
    // One of 99 would lead to block 100, which is held to 5, yet the callback still reports the
    // server's own 99.
    const Case cases[] = {
        {"below the next block: ignored", staleThenCurrent, {1, 2, 3, 4, 5}, {1, 2, 3, 4}},
        {"above the next block: skips", AckAnswer(3), {1, 4, 5}, {3, 4}},
        {"beyond the file: the last block follows", AckAnswer(99), {1, 5}, {99}},
    };
    m_server.ScriptWith(6202, AcknowledgingServer(kRows));
    const std::string file = MakeFile("take.wav", 5 * kBlock);
    int uploadId = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetEvents();
        const size_t before = Blocks().size();
        m_server.ScriptOnce(6202, c.firstAnswer);
        ASSERT_EQ(Upload().SongFileUpload(++uploadId, file), 0);
        ASSERT_TRUE(WaitForEvent(6202));
        EXPECT_EQ(SentBlockNumbers(before), c.sent);
        EXPECT_EQ(AckedBlocks(), c.acked);
        // Whatever was skipped, the last block must carry the bytes from 40960 on, which shows
        // that the file offset follows the block number.
        EXPECT_EQ(Blocks().back().data, Pattern(5 * kBlock).substr(4 * kBlock));
        EXPECT_EQ(EventsOf(6202).at(0).result, 0);
    }
}

TEST_F(UploadTransfer, ResumeRowsOutsideTheFileStayWithinItsBlocks) {
    struct Case { int blockseq; std::vector<uint32_t> sent; };
    // The file has 20490 bytes, so 3 blocks: a row at 50 starts at block 3, and rows at 0 or -4
    // start at block 1.
    const Case cases[] = {{2, {2, 3}}, {50, {3}}, {0, {1, 2, 3}}, {-4, {1, 2, 3}}};
    m_server.ScriptWith(6202, AcknowledgingServer(kRows));
    const std::string file = MakeFile("take.wav", 2 * kBlock + 10);
    int uploadId = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blockseq);
        ResetEvents();
        // The row must be in the file before the upload starts, under the same id and path.
        ASSERT_EQ(Upload().WriteBreakInfo({++uploadId, c.blockseq, file}), 0);
        const size_t before = Blocks().size();
        ASSERT_EQ(Upload().SongFileUpload(uploadId, file), 0);
        ASSERT_TRUE(WaitForEvent(6202));
        EXPECT_EQ(SentBlockNumbers(before), c.sent);
        EXPECT_EQ(Blocks().back().length, 10u);
    }
}

TEST_F(UploadTransfer, ThreeRefusalsAreResentAndTheFourthEndsWithTheServersBlock) {
    struct Case { size_t fileBlocks; int refusals; uint32_t named; std::vector<uint32_t> sent; int resumeAt; };
    // Four refusals mean four sends of block 1: the first and three repeats. The row then takes
    // the block the server named, here 2, but in the one-block file a named 9 is held to 1.
    const Case cases[] = {
        {3, 3, 1, {1, 1, 1, 1, 2, 3}, 0},   // resent three times, then acknowledged
        {3, 4, 2, {1, 1, 1, 1}, 2},         // the fourth refusal: the row names the server's block
        {1, 4, 9, {1, 1, 1, 1}, 1},         // on the last block: the row keeps the last block
    };
    int uploadId = 400;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusals);
        ResetEvents();
        m_server.ScriptWith(6202, AcknowledgingServer(kRows));
        // Each case sends block 1 four times, which uses up its queued refusals and leaves none
        // for the next case.
        for (int i = 0; i < c.refusals; ++i) m_server.ScriptOnce(6202, RefuseAnswer(c.named, -7));
        const size_t before = Blocks().size();
        const std::string file = MakeFile("take.wav", c.fileBlocks * kBlock);
        ASSERT_EQ(Upload().SongFileUpload(++uploadId, file), 0);
        ASSERT_TRUE(c.refusals == 4 ? WaitForEvent(6204) : WaitForEvent(6202));
        EXPECT_EQ(SentBlockNumbers(before), c.sent);
        if (c.refusals == 4) {
            const UploadEvent refused = EventsOf(6204).at(0);
            EXPECT_EQ(refused.result, -7);
            // The callback gets the server's number unchanged, 9 in the third case, even though
            // the resume row holds 1.
            EXPECT_EQ(refused.ints, (std::vector<int32_t>{static_cast<int32_t>(c.named), uploadId}));
        } else {
            EXPECT_TRUE(EventsOf(6204).empty());
        }
        EXPECT_EQ(ResumeBlock(uploadId), c.resumeAt);
    }
}

TEST_F(UploadTransfer, UnknownAnswersResendABlockOnlyAFewTimes) {
    // This answers every block with a command the transfer does not know, so it can never move on.
    m_server.Script(6202, ScriptedAnswer::Packet(0, "??", uint16_t{7777}));
    const std::string file = MakeFile("take.wav", 2 * kBlock);
    ASSERT_EQ(Upload().SongFileUpload(500, file), 0);
    ASSERT_TRUE(WaitForEvent(6202));
    // The limit is the same as for refusals, four sends in all, but the end is reported as a
    // network failure in 6202 instead of 6204.
    EXPECT_EQ(SentBlockNumbers(), (std::vector<uint32_t>{1, 1, 1, 1}));
    const UploadEvent failed = EventsOf(6202).at(0);
    EXPECT_EQ(failed.result, kResultNetworkFailed);
    EXPECT_EQ(failed.ints, std::vector<int32_t>{kResultNetworkFailed});
    EXPECT_EQ(ResumeBlock(500), 1);
}

TEST_F(UploadTransfer, PauseWhileAnAnswerIsAwaitedTakesEffectAtTheNextBlockAndResumesThere) {
    ScriptedAnswer slowAck = AckAnswer(1);
    // Long enough for PauseUpload to be called while the transfer still waits for the answer to
    // block 1.
    slowAck.delayMs = 150;
    m_server.ScriptOnce(6202, slowAck);
    m_server.ScriptWith(6202, AcknowledgingServer(kRows));
    const std::string file = MakeFile("take.wav", 3 * kBlock);
    ASSERT_EQ(Upload().SongFileUpload(600, file), 0);
    ASSERT_TRUE(m_server.WaitForRequests(1));
    EXPECT_EQ(Upload().PauseUpload(), 0);
    ASSERT_TRUE(WaitForEvent(6205));

    std::vector<UploadEvent> events = Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].event, 6203);   // the awaited answer is still taken
    EXPECT_EQ(events[0].ints, (std::vector<int32_t>{1, 600}));
    // A pause reports the upload id alone, without a block; the block to go on with is in the
    // resume row.
    EXPECT_EQ(events[1].ints, std::vector<int32_t>{600});
    EXPECT_EQ(SentBlockNumbers(), std::vector<uint32_t>{1});
    EXPECT_EQ(ResumeBlock(600), 2);

    // The same id and file find the row at block 2, so this run sends only 2 and 3; the list below
    // covers both runs.
    ASSERT_EQ(Upload().SongFileUpload(600, file), 0);
    ASSERT_TRUE(WaitForEvent(6202));
    EXPECT_EQ(SentBlockNumbers(), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(ResumeBlock(600), 0);
}

TEST_F(UploadTransfer, CancelWhileAnAnswerIsAwaitedEndsAtTheNextBlockAndDropsTheRow) {
    ScriptedAnswer slowAck = AckAnswer(1);
    slowAck.delayMs = 150;
    m_server.ScriptOnce(6202, slowAck);
    m_server.ScriptWith(6202, AcknowledgingServer(kRows));
    ASSERT_EQ(Upload().SongFileUpload(700, MakeFile("take.wav", 3 * kBlock)), 0);
    ASSERT_TRUE(m_server.WaitForRequests(1));
    EXPECT_EQ(Upload().CancelUpload(), 0);
    ASSERT_TRUE(WaitForEvent(6206));
    // As with a pause, the awaited acknowledgement is still taken and reported before the cancel
    // ends the transfer.
    EXPECT_EQ(EventsOf(6203).size(), 1u);
    EXPECT_FALSE(EventsOf(6206).at(0).hadData);
    EXPECT_EQ(SentBlockNumbers(), std::vector<uint32_t>{1});
    // The acknowledged block leaves no trace: unlike a pause, a cancel removes the row, so the
    // same id would start again at block 1.
    EXPECT_EQ(ResumeBlock(700), 0);
}

TEST_F(UploadTransfer, AfterARestartTheTransferGoesOnAtTheBlockAfterTheLastAcknowledged) {
    m_server.ScriptOnce(6202, AckAnswer(1));
    m_server.ScriptOnce(6202, AckAnswer(2));
    // Blocks 1 and 2 are acknowledged, then the connection closes on block 3, so the row must name
    // 3, the first block without an acknowledgement.
    m_server.ScriptOnce(6202, ScriptedAnswer::CloseWithoutReply());
    m_server.ScriptWith(6202, AcknowledgingServer(kRows));
    const std::string file = MakeFile("take.wav", 4 * kBlock);
    ASSERT_EQ(Upload().SongFileUpload(800, file), 0);
    ASSERT_TRUE(WaitForEvent(6202));
    EXPECT_EQ(EventsOf(6202).at(0).result, kResultNetworkFailed);
    EXPECT_EQ(ResumeBlock(800), 3);

    // The new service has nothing in memory from the first run; only resume.xml carries the
    // position over.
    Restart();
    Upload().SetBreakInfoFile("resume.xml");
    // Without this the failed run's 6202 would satisfy the wait below at once.
    ResetEvents();
    ASSERT_EQ(Upload().SongFileUpload(800, file), 0);
    ASSERT_TRUE(WaitForEvent(6202));
    EXPECT_EQ(EventsOf(6202).at(0).result, 0);
    // Block 3 appears twice, once unanswered before the restart and once as the first block after
    // it.
    EXPECT_EQ(SentBlockNumbers(), (std::vector<uint32_t>{1, 2, 3, 3, 4}));
}

TEST_F(UploadTransfer, ASecondTransferWaitsForTheRunningOne) {
    ScriptedAnswer slowAck = AckAnswer(1);
    // Keeps the first transfer busy while the second is requested; that call returns 0 as well and
    // its transfer has to wait.
    slowAck.delayMs = 100;
    m_server.ScriptOnce(6202, slowAck);
    m_server.ScriptWith(6202, AcknowledgingServer(kRows));
    ASSERT_EQ(Upload().SongFileUpload(901, MakeFile("a.wav", 2 * kBlock)), 0);
    ASSERT_EQ(Upload().SongFileUpload(902, MakeFile("b.wav", 2 * kBlock)), 0);
    ASSERT_TRUE(WaitForEvent(6202, 2));
    std::vector<uint32_t> ids;
    for (const BlockRequest& block : Blocks()) ids.push_back(block.uploadId);
    // The ids come in two unbroken groups, so no block of the second file was sent before the
    // first was finished.
    EXPECT_EQ(ids, (std::vector<uint32_t>{901, 901, 902, 902}));
}

TEST_F(UploadTransfer, EndsOfATransferReportTheirCodes) {
    struct Case {
        const char* name;
        std::optional<ScriptedAnswer> answer;   // to every block; none: no upload server
        bool fileExists;
        int result;
        std::vector<int32_t> data;
    };
    // Carries the final reply's command with a body that cannot be inflated; the 100-byte file is
    // a single last block, so this answers it directly.
    ScriptedAnswer badFinal = ScriptedAnswer::Packet(0, "not compressed", uint16_t{6202});
    // Empty data stands for a null pointer in the callback. With a reset, the result is the
    // general network failure and the data holds the socket's own number, 10054.
    const Case cases[] = {
        {"local file missing", AckAnswer(1), false, 15101, {}},
        {"no upload server", std::nullopt, true, kResultNetworkFailed, {kResultNetworkFailed}},
        {"server closes", ScriptedAnswer::CloseWithoutReply(), true, kResultNetworkFailed, {kResultNetworkFailed}},
        // Socket errors reach the caller as their Winsock numbers.
        {"server resets", ScriptedAnswer::ResetWithoutReply(), true, kResultNetworkFailed, {10054}},
        {"final reply not compressed", badFinal, true, kResultBadReplyBody, {}},
    };
    int uploadId = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigureServers(c.answer ? std::vector<std::string>{"KUS"} : std::vector<std::string>{"KMS"});
        Restart();
        Upload().SetBreakInfoFile("resume.xml");
        ResetEvents();
        if (c.answer) m_server.Script(6202, *c.answer);
        const std::string file = c.fileExists ? MakeFile("one.wav", 100) : "missing.wav";
        const size_t before = m_server.RequestsFor(6202).size();
        // A missing file still returns 0 here and is reported through 6202, whereas
        // RequestUploadID returns -1 for it.
        ASSERT_EQ(Upload().SongFileUpload(++uploadId, file), 0);
        ASSERT_TRUE(WaitForEvent(6202));
        const UploadEvent end = EventsOf(6202).at(0);
        EXPECT_EQ(end.result, c.result);
        EXPECT_EQ(end.ints, c.data);
        EXPECT_EQ(end.count, 0);
        if (!c.answer) {
            EXPECT_EQ(m_server.RequestsFor(6202).size(), before);
        }
    }
}

TEST_F(UploadTransfer, AFinalReplyWithoutRowsKeepsTheResumeRow) {
    // The empty text makes the final reply one without rows, which still counts as result 0.
    m_server.ScriptWith(6202, AcknowledgingServer(""));
    const std::string file = MakeFile("take.wav", 2 * kBlock);
    ASSERT_EQ(Upload().SongFileUpload(1100, file), 0);
    ASSERT_TRUE(WaitForEvent(6202));
    const UploadEvent done = EventsOf(6202).at(0);
    EXPECT_EQ(done.result, 0);
    EXPECT_TRUE(done.hadData);
    EXPECT_TRUE(done.items.empty());
    EXPECT_EQ(done.count, 0);
    // The acknowledgement of block 1 had moved the row to 2, and without a stored file it stays
    // there, so a repeated upload would send the last block again.
    EXPECT_EQ(ResumeBlock(1100), 2);
}
