/*
 * Drives the friend and group calls of MainNetWork against a scripted server and checks both ends:
 * the request bodies that go out and the one callback that each reply produces. A reply test
 * scripts an answer for a command in m_server, makes the call, waits until the service is idle and
 * then reads what Calls() recorded. Where the data matters, a decoder set before the call copies
 * it out of the callback. The table tests run their cases on one MainNetWork, so they reset the
 * recorder for each case.
 */
#include <gtest/gtest.h>

#include "core/result_codes.h"
#include "karvonet/friend_records.h"
#include "support/main_service_fixture.h"
#include "support/message_cases.h"
#include "support/message_test_helpers.h"

using namespace testing_support;

class FriendMessages : public MainServiceTest {
protected:
    // Fixes the session as S and the user as me, so that the expected bodies can be written as
    // plain text: S appears as SESSIONID, and me as USERID or MYID.
    MainNetWork& SignedIn() {
        MainNetWork& main = Main();
        main.SetSessionInfo("S", L"me");
        return main;
    }
};

namespace {

std::string Group(const std::string& fields) { return "<ITEM>" + fields + "</ITEM>"; }

}  // namespace

TEST_F(FriendMessages, RequestBodiesCarryTheirElementsInOrder) {
    // Puts the session element first in each expected body, even when no field follows, as for the
    // group list.
    auto body = [](const std::string& fields) { return XmlBody("<SESSIONID>S</SESSIONID>" + fields); };
    // Arguments and elements do not share an order: FGroopMember(2, 20, 7, 1) sends CURRPAGE 2,
    // GETTYPE 1, TYPEID 7 and PAGECOUNT 20. UpdateGroopMember sends its first argument, A, as
    // USERID, where the other calls with a USERID send the session's me. Chinese text leaves as
    // character references, 老 as &#x8001;.
    ExpectRequests(SignedIn(), m_server, {
        {"group list", [](MainNetWork& m) { return m.FGroopInfo(); }, 0, 501, body("")},
        {"members", [](MainNetWork& m) { return m.FGroopMember(2, 20, 7, 1); }, 0, 502,
         body("<CURRPAGE>2</CURRPAGE><GETTYPE>1</GETTYPE><USERID>me</USERID><TYPEID>7</TYPEID><PAGECOUNT>20</PAGECOUNT>")},
        {"move sends its own user id", [](MainNetWork& m) { return m.UpdateGroopMember(L"A", L"B", 4); }, 0, 509,
         body("<TYPEID>4</TYPEID><USERID>A</USERID><FRIENDID>B</FRIENDID>")},
        {"delete friend", [](MainNetWork& m) { return m.DeleteFriend(L"B"); }, 0, 505,
         body("<USERID>me</USERID><FRIENDID>B</FRIENDID>")},
        {"add friend", [](MainNetWork& m) { return m.AndFriend(L"B", 3); }, 0, 531,
         body("<MYID>me</MYID><FRIENDID>B</FRIENDID><TYPEID>3</TYPEID>")},
        {"add friend with remark",
         [](MainNetWork& m) { return m.AndFriendWithNote(FriendNoteRecord{L"B", 3, L"老王"}); }, 0, 531,
         body("<MYID>me</MYID><FRIENDID>B</FRIENDID><TYPEID>3</TYPEID><FRMARKNAME>&#x8001;&#x738B;</FRMARKNAME>")},
        {"black list", [](MainNetWork& m) { return m.DeleteFromBlacklist(L"X"); }, 0, 535,
         body("<USERID>me</USERID><STOPID>X</STOPID>")},
        {"is friend", [](MainNetWork& m) { return m.IsFriend(L"B"); }, 0, 2538,
         body("<USERID>me</USERID><FRIENDID>B</FRIENDID>")},
        {"rename group", [](MainNetWork& m) { return m.ChangeGroopInfo(5, L"Fam"); }, 0, 504,
         body("<TYPEID>5</TYPEID><TYPENAME>Fam</TYPENAME>")},
        {"add group", [](MainNetWork& m) { return m.AddFGroop(L"G"); }, 0, 506, body("<TYPENAME>G</TYPENAME>")},
        {"delete group", [](MainNetWork& m) { return m.DeleteFGroop(9); }, 0, 2543, body("<TYPEID>9</TYPEID>")},
        {"remark", [](MainNetWork& m) { return m.ChangeFBeizhu(L"B", L"Bob"); }, 0, 2544,
         body("<FID>B</FID><FUNOTENAME>Bob</FUNOTENAME>")},
        {"empty group", [](MainNetWork& m) { return m.DeleteFGroopMember(9); }, 0, 2545, body("<TYPEID>9</TYPEID>")},
    });
}

TEST_F(FriendMessages, GroupRepliesFillTheFieldsOfTheirOwnRowList) {
    struct Case {
        const char* name;
        std::function<int(MainNetWork&)> call;
        uint16_t command;
        std::string rows;
        // Written in the order TYPEID, NEWTYPEID, TYPENAME, UID; an element that the row lacks, or
        // that the call does not read, is expected as 0 or empty text.
        std::vector<FriendGroupRecord> expected;
    };
    // The rows hold elements that the call must leave alone. The group list ignores NEWTYPEID 8
    // and expects 0; the move ignores TYPENAME x and UID u and puts FRIENDID B into UID. The third
    // group row has no TYPEID and expects 0, not the 2 of the row before it.
    const Case cases[] = {
        {"group list", [](MainNetWork& m) { return m.FGroopInfo(); }, 501,
         Group("<TYPEID>1</TYPEID><TYPENAME>朋友</TYPENAME><UID>me</UID><NEWTYPEID>8</NEWTYPEID>") +
             Group("<TYPEID>2</TYPEID><UID>me</UID>") + Group("<TYPENAME>Work</TYPENAME>"),
         {{1, 0, L"朋友", L"me"}, {2, 0, L"", L"me"}, {0, 0, L"Work", L""}}},
        {"move", [](MainNetWork& m) { return m.UpdateGroopMember(L"me", L"B", 5); }, 509,
         Group("<TYPEID>3</TYPEID><NEWTYPEID>5</NEWTYPEID><FRIENDID>B</FRIENDID><TYPENAME>x</TYPENAME><UID>u</UID>"),
         {{3, 5, L"", L"B"}}},
        {"group added", [](MainNetWork& m) { return m.AddFGroop(L"G"); }, 506,
         Group("<UID>me</UID><TYPEID>4</TYPEID><TYPENAME>G</TYPENAME><NEWTYPEID>8</NEWTYPEID>"),
         {{4, 0, L"G", L"me"}}},
    };
    MainNetWork& main = SignedIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the calls of the previous case, so that the size check below counts this case
        // alone.
        Calls().Reset();
        Calls().SetDecoder(VectorDecoder<FriendGroupRecord>());
        m_server.Script(c.command, ScriptedAnswer::Compressed("<ROOT>" + c.rows + "</ROOT>"));
        // The 0 says only that the request was taken; the outcome arrives later as the result of
        // the callback.
        ASSERT_EQ(c.call(main), 0);
        ASSERT_TRUE(WaitUntilIdle(main));
        auto calls = Calls().Calls();
        ASSERT_EQ(calls.size(), 1u);
        // The count stays 0 even when three groups arrive; the number of records is known only
        // from the decoded vector.
        EXPECT_EQ(calls[0].count, 0);
        EXPECT_EQ(calls[0].event, c.command);
        EXPECT_EQ(calls[0].result, 0);
        // The type must match exactly what the decoder stored, or any_cast throws
        // std::bad_any_cast.
        auto records = std::any_cast<std::vector<FriendGroupRecord>>(calls[0].data);
        // Has to be an ASSERT, because the loop below indexes both vectors by the same i.
        ASSERT_EQ(records.size(), c.expected.size());
        for (size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].TYPEID, c.expected[i].TYPEID) << i;
            EXPECT_EQ(records[i].NEWTYPEID, c.expected[i].NEWTYPEID) << i;
            EXPECT_EQ(records[i].TYPENAME, c.expected[i].TYPENAME) << i;
            EXPECT_EQ(records[i].UID, c.expected[i].UID) << i;
        }
    }
}

TEST_F(FriendMessages, MemberRowsCarryTheListHeaderAndNothingOfThePreviousRow) {
    // The list header goes in front of the compressed rows. The second row has a USERID and
    // nothing else, so whatever else shows up in its record must have come from the first row.
    m_server.Script(502, ScriptedAnswer::Compressed(
                             "<ROOT><ITEM><USERID>a</USERID><NICKNAME>小A</NICKNAME><SEX>F</SEX><PROVINCE>P</PROVINCE>"
                             "<TYPEID>7</TYPEID><STATETYPE>2</STATETYPE><LOGINNODEID>11</LOGINNODEID>"
                             "<FUNOTENAME>n</FUNOTENAME><HEADIMG>h</HEADIMG><SIGNNAME>s</SIGNNAME></ITEM>"
                             "<ITEM><USERID>b</USERID></ITEM></ROOT>",
                             Compression::Gzip, 0, ListHeader(5, 2, 9)));
    Calls().SetDecoder(VectorDecoder<FriendMemberRecord>());
    MainNetWork& main = SignedIn();
    ASSERT_EQ(main.FGroopMember(2, 20, 7, 1), 0);
    ASSERT_TRUE(WaitUntilIdle(main));
    auto calls = Calls().Calls();
    ASSERT_EQ(calls.size(), 1u);
    auto rows = std::any_cast<std::vector<FriendMemberRecord>>(calls[0].data);
    ASSERT_EQ(rows.size(), 2u);
    // The reply holds the header once, yet each record repeats it: ListHeader(5, 2, 9) becomes
    // pageTotal 5, currentPage 2 and listValue 9.
    for (const FriendMemberRecord& row : rows) {
        EXPECT_EQ(row.currentPage, 2);
        EXPECT_EQ(row.pageTotal, 5);
        EXPECT_EQ(row.listValue, 9);
    }
    EXPECT_EQ(rows[0].NICKNAME, L"小A");
    EXPECT_EQ(rows[0].STATETYPE, 2);
    EXPECT_EQ(rows[0].LOGINNODEID, 11);
    EXPECT_EQ(rows[0].SIGNNAME, L"s");
    EXPECT_EQ(rows[1].USERID, L"b");
    // A record reused without clearing would still hold 小A, TYPEID 7, STATETYPE 2 and HEADIMG h
    // here.
    EXPECT_EQ(rows[1].NICKNAME, L"");
    EXPECT_EQ(rows[1].TYPEID, 0);
    EXPECT_EQ(rows[1].STATETYPE, 0);
    EXPECT_EQ(rows[1].HEADIMG, L"");
}

TEST_F(FriendMessages, FailedRepliesGiveOneNullCallbackWithTheirCode) {
    struct Case {
        const char* name;
        std::function<int(MainNetWork&)> call;
        uint16_t command;
        ScriptedAnswer answer;
        int result;
    };
    // Where the reply fails decides the code. A readable body without rows gives the code of its
    // command, which 509 and 506 share, and text that is not XML counts as no rows. A body that is
    // absent, not compressed or too short for the list header gives kResultBadReplyBody. A code
    // from the server, such as -7, is passed on even when valid rows come with it.
    const Case cases[] = {
        {"no groups", [](MainNetWork& m) { return m.FGroopInfo(); }, 501, ScriptedAnswer::Compressed("<ROOT/>"),
         kResultNoFriendGroups},
        {"no members", [](MainNetWork& m) { return m.FGroopMember(1, 1, 1, 1); }, 502,
         ScriptedAnswer::Compressed("<ROOT/>", Compression::Zlib, 0, ListHeader(1, 1, 0)), kResultNoGroupMembers},
        {"not moved", [](MainNetWork& m) { return m.UpdateGroopMember(L"a", L"b", 1); }, 509,
         ScriptedAnswer::Compressed("not xml"), kResultNoRowsFamily},
        {"no group added", [](MainNetWork& m) { return m.AddFGroop(L"G"); }, 506, ScriptedAnswer::Compressed("<ROOT/>"),
         kResultNoRowsFamily},
        {"no body", [](MainNetWork& m) { return m.FGroopInfo(); }, 501, ScriptedAnswer::Packet(0), kResultBadReplyBody},
        {"not compressed", [](MainNetWork& m) { return m.AddFGroop(L"G"); }, 506,
         ScriptedAnswer::Packet(0, "<ROOT><ITEM/></ROOT>"), kResultBadReplyBody},
        {"shorter than the list header", [](MainNetWork& m) { return m.FGroopMember(1, 1, 1, 1); }, 502,
         ScriptedAnswer::Packet(0, std::string(11, '\0')), kResultBadReplyBody},
        {"refused with a body", [](MainNetWork& m) { return m.FGroopInfo(); }, 501,
         ScriptedAnswer::Compressed("<ROOT><ITEM/></ROOT>", Compression::Zlib, -7), -7},
        {"exchange failed", [](MainNetWork& m) { return m.DeleteFriend(L"b"); }, 505,
         ScriptedAnswer::CloseWithoutReply(), kResultNetworkFailed},
    };
    MainNetWork& main = SignedIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Calls().Reset();
        // Command 501 is used by three cases, so each one scripts its own answer right before its
        // call and waits for idle before the next.
        m_server.Script(c.command, c.answer);
        ASSERT_EQ(c.call(main), 0);
        ASSERT_TRUE(WaitUntilIdle(main));
        auto calls = Calls().Calls();
        ASSERT_EQ(calls.size(), 1u);
        // False means that the callback was given a null pointer, so a failed call leaves nothing
        // to decode.
        EXPECT_FALSE(calls[0].hadData);
        EXPECT_EQ(calls[0].count, 0);
        EXPECT_EQ(calls[0].event, c.command);
        EXPECT_EQ(calls[0].result, c.result);
    }
}

TEST_F(FriendMessages, IsFriendHandsTheFriendStateOverAsData) {
    struct Case { ScriptedAnswer answer; bool hasState; int value; };
    // The result code in the reply header is itself the answer. 0, 2 and 3 are handed over as data
    // with result 0, while 4, -1 and a broken exchange stay results without data. The text
    // "ignored" shows that a body changes nothing.
    const Case cases[] = {
        {ScriptedAnswer::Packet(0), true, 0},  {ScriptedAnswer::Packet(2, "ignored"), true, 2},
        {ScriptedAnswer::Packet(3), true, 3},  {ScriptedAnswer::Packet(4), false, 4},
        {ScriptedAnswer::Packet(-1), false, -1}, {ScriptedAnswer::CloseWithoutReply(), false, kResultNetworkFailed},
    };
    MainNetWork& main = SignedIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Calls().Reset();
        // Copies the int while the callback runs, so the checks do not depend on the pointer
        // afterwards; null gives an empty any.
        Calls().SetDecoder([](void* data, int, int, int) -> std::any {
            return data ? std::any(*static_cast<int*>(data)) : std::any();
        });
        m_server.Script(2538, c.answer);
        ASSERT_EQ(main.IsFriend(L"B"), 0);
        ASSERT_TRUE(WaitUntilIdle(main));
        auto calls = Calls().Calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].event, 2538);
        EXPECT_EQ(calls[0].hadData, c.hasState);
        // An empty any would make the cast throw, so the value is read only where a state is
        // expected.
        if (c.hasState) {
            EXPECT_EQ(std::any_cast<int>(calls[0].data), c.value);
            EXPECT_EQ(calls[0].result, 0);
        } else {
            EXPECT_EQ(calls[0].result, c.value);
        }
    }
}

TEST_F(FriendMessages, AcknowledgementsIgnoreAnyBody) {
    // The scripted row would parse in a group list reply. For a delete it must not turn into data,
    // and the result is still 0.
    m_server.Script(2543, ScriptedAnswer::Compressed("<ROOT><ITEM><TYPEID>1</TYPEID></ITEM></ROOT>"));
    MainNetWork& main = SignedIn();
    ASSERT_EQ(main.DeleteFGroop(1), 0);
    ASSERT_TRUE(WaitUntilIdle(main));
    auto calls = Calls().Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].hadData);
    EXPECT_EQ(calls[0].result, 0);
    EXPECT_EQ(calls[0].event, 2543);
}
