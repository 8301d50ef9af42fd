/*
 * Checks how stored messages are fetched, reported and deleted: the offline page (2528, deleted by
 * 2529) and the pending page (2536, deleted by 2537). Each row of a page carries a whole message
 * as Base64 text, which is parsed and reported under its own event as if it had just arrived. The
 * two pages differ in order: the offline page reports the messages first and then all rows at
 * once, the pending page reports each row just before its message. The tests build such pages with
 * Row and ListHeader and compare the full sequence of callbacks.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <type_traits>

#include "core/base64.h"
#include "core/result_codes.h"
#include "karvo/text_codec.h"
#include "karvonet/offline_records.h"
#include "support/main_service_fixture.h"
#include "support/message_cases.h"
#include "support/message_test_helpers.h"

using namespace testing_support;

namespace {

// A program reads events 1005 and 1043 through one record, from the room link or stored.
static_assert(std::is_same_v<JoinFriendRequestRecord, JoinFriendRequestItem>);
static_assert(std::is_same_v<EchoP2PRequestRecord, EchoP2PItem>);

}  // namespace

class OfflineMessages : public MainServiceTest {
protected:
    // The base set-up comes first, since Main() and Calls() rely on it. The decoders copy each
    // vector at the moment of the callback; the service hands over a list that grows during one
    // page, and the checks need its size at each step.
    void SetUp() override {
        MainServiceTest::SetUp();
        Main().SetSessionInfo("S", L"me");
        Calls().SetDecoder(DecoderByEvent({
            {1005, &CopyVector<JoinFriendRequestRecord>},
            {1035, &CopyVector<EchoJoinFriendRequestRecord>},
            {10422, &CopyVector<P2PRequestRecord>},
            {1043, &CopyVector<EchoP2PRequestRecord>},
            {2528, &CopyVector<OfflineMsgRecord>},
            {2536, &CopyVector<UndoMsgRecord>},
        }));
    }
    // Runs the request with standard output captured; the callbacks and what was printed.
    std::vector<RecordedCall> RunCapturing(const std::function<int(MainNetWork&)>& call, std::string& printed) {
        testing::internal::CaptureStdout();
        auto calls = RunRequest(Main(), call);
        // Pushes out text that still sits in the C output buffer, so the capture is complete when
        // it is read.
        std::fflush(stdout);
        printed = testing::internal::GetCapturedStdout();
        return calls;
    }
};

namespace {

// A stored row: its command, result, time and the items of its embedded body.
std::string Row(int cmd1, int cmd2, const std::string& time, const std::string& items, const std::string& extra = "") {
    // Empty items give an empty body without even a ROOT element, which is reported as having no
    // rows. An <ITEM/> on the other hand gives one record with nothing filled in. The body is
    // encoded as Base64, so its tags do not mix with those of the row.
    std::string body = items.empty() ? "" : "<ROOT>" + items + "</ROOT>";
    return "<ITEM><CMD1>" + std::to_string(cmd1) + "</CMD1><CMD2>" + std::to_string(cmd2) +
           "</CMD2><USERID>me</USERID><FRIENDID>f</FRIENDID><FNICKNAME>F</FNICKNAME><CREATETIME>" + time +
           "</CREATETIME><BODYBYTE>" + Base64Encode(body.data(), body.size()) + "</BODYBYTE>" + extra + "</ITEM>";
}

// Converted to the narrow form, because the capture returns bytes and find compares them one by
// one.
const std::string kUnknownTypeText = karvo::WideToAnsi(L"未知离线消息类型");

}  // namespace

TEST_F(OfflineMessages, RequestBodiesCarryOnlyThePageAndTheId) {
    auto body = [](const std::string& fields) { return XmlBody("<SESSIONID>S</SESSIONID>" + fields); };
    // The arguments of GetOfflineMsg are page size and then page number, while the body has them
    // the other way round: (20, 1) becomes CURRPAGE 1 and PAGECOUNT 20. Of the pending request's
    // four values the first two, 7 and 8, are not sent.
    ExpectRequests(Main(), m_server, {
        {"offline page, current page first", [](MainNetWork& m) { return m.GetOfflineMsg(20, 1); }, 0, 2528,
         body("<CURRPAGE>1</CURRPAGE><PAGECOUNT>20</PAGECOUNT>")},
        {"delete offline", [](MainNetWork& m) { return m.DeleteOfflineMsg(); }, 0, 2529, body("")},
        {"pending page", [](MainNetWork& m) { return m.GetUndoMsg(UndoMsgPageRequest{7, 8, 2, 10}); }, 0, 2536,
         body("<CURRPAGE>2</CURRPAGE><PAGECOUNT>10</PAGECOUNT>")},
        {"delete pending", [](MainNetWork& m) { return m.DeleteUndoMsg(L"42"); }, 0, 2537, body("<ID>42</ID>")},
    });
}

TEST_F(OfflineMessages, OfflineRowsReportTheirStoredMessagesBeforeThePage) {
    // Three rows give four callbacks. The 1005 row gives one, the 1042 row one for each of its two
    // items under event 10422, the 3000 row none, and the page itself comes last. The unknown row
    // only prints a text and still counts as a row of the page.
    m_server.Script(2528, ScriptedAnswer::Compressed(
                              "<ROOT>" +
                                  Row(1005, 0, "t1",
                                      "<ITEM><MYID>a</MYID><MYNICKNAME>阿</MYNICKNAME><REQCONTEXT>hi</REQCONTEXT>"
                                      "<SENDTIME>body time</SENDTIME><FRGPTYPE>4</FRGPTYPE></ITEM>") +
                                  Row(1042, 0, "t2",
                                      "<ITEM><OPTTYPE>1</OPTTYPE><MYID>p</MYID></ITEM>"
                                      "<ITEM><OPTTYPE>2</OPTTYPE><MYNICKNAME>q</MYNICKNAME></ITEM>") +
                                  Row(3000, 0, "t3", "<ITEM/>") + "</ROOT>",
                              Compression::Zlib, 0, ListHeader(4, 2, 15)));
    std::string printed;
    auto calls = RunCapturing([](MainNetWork& m) { return m.GetOfflineMsg(20, 1); }, printed);
    ASSERT_EQ(calls.size(), 4u);
    const int events[] = {1005, 10422, 10422, 2528};
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].event, events[i]) << i;
        EXPECT_EQ(calls[i].result, 0) << i;
        // The count stays 0 even when data is handed over, so the number of records has to come
        // from the vector.
        EXPECT_EQ(calls[i].count, 0) << i;
    }
    auto request = std::any_cast<std::vector<JoinFriendRequestRecord>>(calls[0].data);
    ASSERT_EQ(request.size(), 1u);
    EXPECT_EQ(request[0].MYNICKNAME, L"阿");
    EXPECT_EQ(request[0].REQCONTEXT, L"hi");
    EXPECT_EQ(request[0].SENDTIME, "t1");   // the row's time, not the body's
    // The body says 4, but on this path the field stays 0. The pending page does pass it on.
    EXPECT_EQ(request[0].FRGPTYPE, 0);
    auto firstP2P = std::any_cast<std::vector<P2PRequestRecord>>(calls[1].data);
    auto bothP2P = std::any_cast<std::vector<P2PRequestRecord>>(calls[2].data);
    ASSERT_EQ(firstP2P.size(), 1u);
    // The second callback hands over both items, not just the new one, so a reader has to take the
    // last element as the new message.
    ASSERT_EQ(bothP2P.size(), 2u);
    EXPECT_EQ(bothP2P[0].MYID, L"p");
    EXPECT_EQ(bothP2P[1].MYID, L"");   // nothing of the previous item
    EXPECT_EQ(bothP2P[1].OPTTYPE, 2);
    EXPECT_EQ(bothP2P[1].CREATETIME, "t2");
    auto rows = std::any_cast<std::vector<OfflineMsgRecord>>(calls[3].data);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].CMD1, 3000);
    for (const OfflineMsgRecord& row : rows) {
        // The three header values, 4, 2 and 15, are repeated in every row.
        EXPECT_EQ(row.pageTotal, 4);
        EXPECT_EQ(row.currentPage, 2);
        EXPECT_EQ(row.listValue, 15);
    }
    // The row keeps its message as decoded text too, next to the parsed record.
    EXPECT_NE(rows[0].body.find("<REQCONTEXT>hi</REQCONTEXT>"), std::string::npos);
    EXPECT_NE(printed.find(kUnknownTypeText), std::string::npos);
}

TEST_F(OfflineMessages, StoredFailuresAreReportedAndTheRowsKept) {
    // Covers the ways a stored message can fail. A second command value other than 0 becomes the
    // result, and the item is not parsed, as with 1043 and 5. An empty body gives kResultNoRows. A
    // failed 1042 row is reported under 1042 itself, whereas a parsed one uses 10422.
    m_server.Script(2528, ScriptedAnswer::Compressed(
                              "<ROOT>" + Row(1043, 5, "t", "<ITEM><OPTTYPE>1</OPTTYPE></ITEM>") + Row(1005, 0, "t", "") +
                                  Row(1042, 7, "t", "<ITEM/>") + Row(1035, 0, "t", "<ITEM><ISSUCCESS>1</ISSUCCESS></ITEM>") +
                                  Row(1043, 0, "t", "<ITEM><OPTTYPE>3</OPTTYPE><USERID>u</USERID></ITEM>") + "</ROOT>",
                              Compression::Zlib, 0, ListHeader(1, 1, 0)));
    std::string printed;
    auto calls = RunCapturing([](MainNetWork& m) { return m.GetOfflineMsg(20, 1); }, printed);
    struct Expected { int event; int result; bool data; };
    const Expected expected[] = {{1043, 5, false}, {1005, kResultNoRows, false}, {1042, 7, false},
                                 {1035, 0, true}, {1043, 0, true}, {2528, 0, true}};
    ASSERT_EQ(calls.size(), std::size(expected));
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].event, expected[i].event) << i;
        EXPECT_EQ(calls[i].result, expected[i].result) << i;
        EXPECT_EQ(calls[i].hadData, expected[i].data) << i;
    }
    auto echo = std::any_cast<std::vector<EchoJoinFriendRequestRecord>>(calls[3].data).at(0);
    EXPECT_EQ(echo.ISSUCCESS, 1);
    EXPECT_EQ(echo.CREATETIME, "t");
    auto echoP2P = std::any_cast<std::vector<EchoP2PRequestRecord>>(calls[4].data).at(0);
    EXPECT_EQ(echoP2P.OPTTYPE, 3);
    EXPECT_EQ(echoP2P.USERID, L"u");
    // All five rows are in the page, the three failed ones included.
    EXPECT_EQ(std::any_cast<std::vector<OfflineMsgRecord>>(calls[5].data).size(), 5u);
    EXPECT_EQ(printed.find(kUnknownTypeText), std::string::npos);
}

TEST_F(OfflineMessages, PendingRowsAreReportedOneByOneEachBeforeItsMessage) {
    // The sequence is row, message, row, message, row. The third row is of type 1042, which is
    // reported as a row but gives no message callback.
    m_server.Script(2536, ScriptedAnswer::Compressed(
                              "<ROOT>" +
                                  Row(1005, 0, "row time",
                                      "<ITEM><MYID>a</MYID><SENDTIME>body time</SENDTIME><FRGPTYPE>4</FRGPTYPE></ITEM>",
                                      "<ID>11</ID>") +
                                  Row(1035, 0, "t2", "<ITEM><USERID>u</USERID><REASON>ok</REASON></ITEM>") +
                                  Row(1042, 0, "t3", "<ITEM/>") + "</ROOT>",
                              Compression::Zlib, 0, ListHeader(4, 2, 15)));
    std::string printed;
    auto calls = RunCapturing([](MainNetWork& m) { return m.GetUndoMsg(UndoMsgPageRequest{0, 0, 1, 10}); }, printed);
    const int events[] = {2536, 1005, 2536, 1035, 2536};
    ASSERT_EQ(calls.size(), std::size(events));
    for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i].event, events[i]) << i;
    for (size_t i : {0u, 2u, 4u}) {
        auto rows = std::any_cast<std::vector<UndoMsgRecord>>(calls[i].data);
        // The list grows by one with each row: calls 0, 2 and 4 hold 1, 2 and 3 rows, so the
        // newest row is the last one.
        ASSERT_EQ(rows.size(), i / 2 + 1);
        EXPECT_EQ(rows.back().pageTotal, 4);
        EXPECT_EQ(rows.back().listValue, 15);
        EXPECT_EQ(rows.back().currentPage, 2);
    }
    EXPECT_EQ(std::any_cast<std::vector<UndoMsgRecord>>(calls[0].data)[0].ID, 11);
    // The second row has no ID element and gets 0, not the 11 of the row before it.
    EXPECT_EQ(std::any_cast<std::vector<UndoMsgRecord>>(calls[2].data)[1].ID, 0);
    auto request = std::any_cast<std::vector<JoinFriendRequestRecord>>(calls[1].data).at(0);
    // Here the message keeps its own send time and FRGPTYPE; the offline page would have put the
    // row's time in its place. The 1035 record below still takes its CREATETIME from the row.
    EXPECT_EQ(request.SENDTIME, "body time");
    EXPECT_EQ(request.FRGPTYPE, 4);
    auto echo = std::any_cast<std::vector<EchoJoinFriendRequestRecord>>(calls[3].data).at(0);
    EXPECT_EQ(echo.REASON, L"ok");
    EXPECT_EQ(echo.CREATETIME, "t2");
    EXPECT_NE(printed.find(kUnknownTypeText), std::string::npos);   // 1042 has no pending parser
}

TEST_F(OfflineMessages, PagesThatCannotBeReadGiveOneFailure) {
    struct Case { const char* name; uint16_t command; ScriptedAnswer answer; int result; };
    // A page that inflates but holds no rows gives kResultNoUserRows, even when the text is not
    // XML, as with "junk". A body that cannot be read as header plus compressed text gives
    // kResultBadReplyBody. The server's own result, -9, is passed on as it is.
    const Case cases[] = {
        {"offline without rows", 2528, ScriptedAnswer::Compressed("<ROOT/>", Compression::Zlib, 0, ListHeader(0, 0, 0)),
         kResultNoUserRows},
        {"pending without rows", 2536, ScriptedAnswer::Compressed("junk", Compression::Zlib, 0, ListHeader(0, 0, 0)),
         kResultNoUserRows},
        {"offline short", 2528, ScriptedAnswer::Packet(0, "12345678"), kResultBadReplyBody},
        {"pending not compressed", 2536, ScriptedAnswer::Packet(0, ListHeader(1, 1, 1) + "<ROOT/>"),
         kResultBadReplyBody},
        {"refused", 2536, ScriptedAnswer::Packet(-9), -9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_server.Script(c.command, c.answer);
        auto calls = RunRequest(Main(), [&](MainNetWork& m) {
            return c.command == 2528 ? m.GetOfflineMsg(1, 1) : m.GetUndoMsg(UndoMsgPageRequest{});
        });
        // One failure for the whole page: no message or row callback comes before it, and it
        // carries the command of the request as its event.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_FALSE(calls[0].hadData);
        EXPECT_EQ(calls[0].event, c.command);
        EXPECT_EQ(calls[0].result, c.result);
    }
}
