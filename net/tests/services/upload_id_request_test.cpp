// The upload id request (command 6201) against the stand-in server.
#include <gtest/gtest.h>

#include <thread>

#include "core/result_codes.h"
#include "services/upload_fixture.h"

using namespace testing_support;

// Sends upload id requests and checks both the XML body the server receives and the callback the
// program gets. Each test scripts the server's answer first, makes a local file, calls
// RequestUploadID and waits for event 6201 before it reads anything, because the reply is reported
// from another thread. A return of 0 therefore says only that the request was started; refusals
// and network failures arrive later as the event's result. A local file that cannot be opened is
// the exception and is reported before the call returns.
class UploadIDRequest : public UploadServiceTest {};

namespace {

std::string GrantRows(const std::string& rows) {
    return "<?xml version=\"1.0\"?><ROOT>" + rows + "</ROOT>";
}

}  // namespace

TEST_F(UploadIDRequest, SendsTheFileFiguresAndHandsOverTheLastGrantedRow) {
    // Two rows with different ids and keys show which one counts: the grant and LastUploadID must
    // both come from the second.
    m_server.Script(6201, ScriptedAnswer::Compressed(GrantRows("<ITEM><UPLOADID>11</UPLOADID><KEY>k1</KEY></ITEM>"
                                                               "<ITEM><UPLOADID>12</UPLOADID><KEY>k2</KEY></ITEM>")));
    // One byte more than a full block, so the request must announce 2 blocks.
    MakeFile("take.wav", 10241);
    ASSERT_EQ(Upload().RequestUploadID(L"wav", L"take.wav", L"k\u00e9y"), 0);
    ASSERT_TRUE(WaitForEvent(6201));

    EXPECT_EQ(BodiesFor(6201).at(0), XmlBody("<SESSIONID>S1</SESSIONID><FLIETYPE>wav</FLIETYPE>"
                                             "<FLIESIZES>10241</FLIESIZES><FLIEBLOCK>2</FLIEBLOCK>"
                                             "<KEY>k&#xE9;y</KEY>"));
    const UploadEvent grant = Events().at(0);
    EXPECT_EQ(grant.result, 0);
    // The fixture's decoder reads the grant's fields only at result 0 and count 40; with another
    // count they would stay at their defaults.
    EXPECT_EQ(grant.count, 40);
    EXPECT_EQ(grant.grantId, 12);
    EXPECT_EQ(grant.grantKey, L"k2");
    EXPECT_EQ(grant.grantBlocks, 2);
    EXPECT_EQ(Upload().LastUploadID(), 12);
    EXPECT_NE(Calls().Calls().at(0).thread, std::this_thread::get_id());
}

TEST_F(UploadIDRequest, AnEmptyFileAndMissingTextsAreSentAsZeroAndEmpty) {
    m_server.Script(6201, ScriptedAnswer::Compressed(GrantRows("<ITEM><UPLOADID>5</UPLOADID><KEY/></ITEM>")));
    MakeFile("empty.wav", 0);
    // Null type and key texts become empty elements; they do not make the request fail.
    ASSERT_EQ(Upload().RequestUploadID(nullptr, L"empty.wav", nullptr), 0);
    ASSERT_TRUE(WaitForEvent(6201));
    EXPECT_EQ(BodiesFor(6201).at(0), XmlBody("<SESSIONID>S1</SESSIONID><FLIETYPE/>"
                                             "<FLIESIZES>0</FLIESIZES><FLIEBLOCK>0</FLIEBLOCK><KEY/>"));
    EXPECT_EQ(Events().at(0).grantBlocks, 0);
}

TEST_F(UploadIDRequest, FailuresReachTheCallbackWithTheirCodes) {
    struct Case { const char* name; std::optional<ScriptedAnswer> answer; int result; };
    // A reply that inflates but holds no row has its own code, 15102, apart from the one for a
    // body that cannot be inflated.
    const Case cases[] = {
        {"refused by the server", ScriptedAnswer::Packet(-31, "ignored"), -31},
        {"reply not compressed", ScriptedAnswer::Packet(0, "<ROOT/>"), kResultBadReplyBody},
        {"reply without body", ScriptedAnswer::Packet(0), kResultBadReplyBody},
        {"reply without rows", ScriptedAnswer::Compressed(GrantRows("")), 15102},
        {"server closes", ScriptedAnswer::CloseWithoutReply(), kResultNetworkFailed},
        {"no upload server", std::nullopt, kResultNetworkFailed},
    };
    MakeFile("take.wav", 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigureServers(c.answer ? std::vector<std::string>{"KUS"} : std::vector<std::string>{"KMS"});
        // The service is rebuilt after the config is written, and the events are cleared once the
        // old service is gone, so at(0) below belongs to this case.
        Restart();
        ResetEvents();
        if (c.answer) m_server.Script(6201, *c.answer);
        // Even the case without an upload server returns 0 here; its failure comes through the
        // callback.
        ASSERT_EQ(Upload().RequestUploadID(L"wav", L"take.wav", L"k"), 0);
        ASSERT_TRUE(WaitForEvent(6201));
        const UploadEvent failure = Events().at(0);
        EXPECT_EQ(failure.result, c.result);
        EXPECT_FALSE(failure.hadData);
        EXPECT_EQ(failure.count, 0);
    }
}

TEST_F(UploadIDRequest, AFileThatCannotBeOpenedIsReportedAtOnceAndSendsNothing) {
    EXPECT_EQ(Upload().RequestUploadID(L"wav", L"missing.wav", L"k"), -1);
    ASSERT_EQ(Calls().Count(), 1u);   // before the call returned, on the caller's thread
    const UploadEvent failure = Events().at(0);
    EXPECT_EQ(failure.event, 6201);
    EXPECT_EQ(failure.result, 15101);
    EXPECT_EQ(m_server.ConnectionCount(), 0);
}
