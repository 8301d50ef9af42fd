/*
 * Sends scripted packets from the node over an established link and checks what the client reports
 * to its callback, changes in its own state and sends back. PushAndWait pushes one packet and
 * waits for the next call of its event, while DescribeCall turns the data into text inside the
 * callback, so that expected records can be written as short strings. Packets on the link are
 * handled in order, which lets a later notice prove that an earlier, silent one is done. The tests
 * of CombineSingModels and PlayTimeWaitMs are plain calculations and need no server.
 */
#include "room/room_notices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

#include "core/result_codes.h"
#include "core/text_convert.h"
#include "karvonet/charge_records.h"
#include "karvonet/user_state_records.h"
#include "karvonet/parse_packet.h"
#include "karvonet/room_records.h"
#include "support/main_service_fixture.h"
#include "support/room_service_fixture.h"

using namespace testing_support;

namespace {

// Puts a bar between the parts and keeps empty ones, so a missing field stays visible: "a", "" and
// "b" give a||b.
template <typename... Parts>
std::string Join(const Parts&... parts) {
    std::string out;
    // A flag and not a test for empty output, because an empty first part must still be followed
    // by its bar: "" and "b" give |b.
    bool first = true;
    ((out += (first ? "" : "|") + std::string(parts), first = false), ...);
    return out;
}

// The Describe overloads fix the field order that the expected texts follow. In the member state
// case (3518) the packet's STATE 3 lands in STATETYPE and its ACTTYPE 9 is not taken over, so the
// text is u|0|3.
std::string Describe(const StateInfoNotifyItem& r) { return Join(U(r.USERID), N(r.ACTTYPE), N(r.STATETYPE)); }
// Twenty fields, so a row with nothing but ID 4 reads as 4 followed by nineteen bars.
std::string Describe(const RoomSongItem& r) {
    return Join(N(r.ID), U(r.SONGID), U(r.SONGNAME), U(r.SONGPY), U(r.LANGUAGECODE), U(r.SONGNUM), U(r.SONGADDRESS),
                U(r.SONGTYPE), U(r.SONGBH), U(r.SONGERYG), U(r.SINGERNAME), U(r.SINGERPY), U(r.FLASH1), U(r.FLASH2),
                U(r.FLASH3), U(r.FLASH4), U(r.FLASH5), U(r.SINGERNO), U(r.SINGERBH), U(r.USERID));
}
std::string Describe(const TwoWStringRecord& r) { return Join(U(r.text1), U(r.text2)); }
std::string Describe(const SongReadyItem& r) { return Join(U(r.ROOMID), N(r.ID)); }
std::string Describe(const CamStateItem& r) { return Join(U(r.ROOMID), N(r.CAMSTATE)); }
// The FRIEND fields come first here although the packets in the table name the MY fields first. A
// sing request (1034) fills fewer fields than a friend request (1005): its REQCONTEXT x is
// dropped, giving ||f|他||0|9||0.
std::string Describe(const JoinFriendRequestItem& r) {
    return Join(U(r.FRIENDID), U(r.FNICKNAME), U(r.MYID), U(r.MYNICKNAME), U(r.REQCONTEXT), N(r.FRIENDNODEID),
                N(r.MYNODEID), r.SENDTIME, N(r.FRGPTYPE));
}
// Shared by 1035 and 1040. The sing answer (1040) leaves both nicknames empty even though its
// packet has an FNICKNAME, which gives ||f|0|busy.
std::string Describe(const EchoJoinFriendRequestItem& r) {
    return Join(U(r.FNICKNAME), U(r.MYNICKNAME), U(r.USERID), N(r.ISSUCCESS), U(r.REASON));
}
std::string Describe(const UnicastTextMsgItem& r) {
    return Join(U(r.FNICKNAME), U(r.USERID), U(r.UNICKNAME), U(r.FONT), U(r.FONTSIZE), U(r.FONTCOLOR),
                U(r.FONTSTYLE), U(r.TEXT), U(r.SENDTIME));
}
std::string Describe(const UpdateHeadImgItem& r) { return Join(U(r.FUID), U(r.USERID), N(r.TYPE), U(r.VALUES)); }
std::string Describe(const AddFNotifyItem& r) {
    return Join(U(r.USERID), U(r.NICKNAME), U(r.SEX), U(r.PROVINCE), U(r.TYPEID), U(r.STATETYPE), N(r.LOGINNODE),
                U(r.FUNOTENAME), U(r.HEADIMG));
}
std::string Describe(const JoinBlackItem& r) { return Join(r.SESSIONID, r.BLACKUSERID); }
std::string Describe(const TcpInfoTransitItem& r) {
    return Join(U(r.FRIENDID), U(r.USERID), N(r.DATATYPE), U(r.WANIP), U(r.WANPORT), U(r.LANIP), U(r.LANPORT));
}
// Five fields, so a row with just STARTTIME s2 reads s2|||| and one with just TITLE t3 reads
// |||t3|.
std::string Describe(const PauseMsgInfo& r) {
    return Join(U(r.STARTTIME), U(r.ENDTIME), U(r.PUBLISHTIME), U(r.TITLE), U(r.CONTENT));
}

// Record must be exactly the element type the client put into the vector, since the cast from
// void* checks nothing.
template <typename Record>
std::string DescribeVector(void* data) {
    std::string out = "[";
    // The text starts with the opening bracket, so a length above 1 means that a row has been
    // written and a semicolon is due. A vector without rows gives [].
    for (const Record& record : *static_cast<std::vector<Record>*>(data)) out += (out.size() > 1 ? ";" : "") + Describe(record);
    return out + "]";
}

// What each event hands over, written as text inside the callback.
std::any DescribeCall(void* data, int, int event, int) {
    // Tested before any cast. It also keeps a null pointer apart from an empty vector, a
    // difference the table below relies on.
    if (!data) return std::string("null");
    // Maps each event to the type behind its pointer. An event missing here gives "?", which fails
    // the comparison instead of reading memory as the wrong type, so a new event needs its own
    // case.
    switch (event) {
        case 5: case 3518: return DescribeVector<StateInfoNotifyItem>(data);
        case 1027: case 1029: case 1031: case 3509: return DescribeVector<RoomSongItem>(data);
        case 1030: case 3514: case 50000: return N(*static_cast<int*>(data));
        case 1041: case 3504: case 3520: case 3523: case 3526: return U(*static_cast<std::wstring*>(data));
        case 3505: case 3519: return DescribeVector<TwoWStringRecord>(data);
        case 3506: case 3513: return DescribeVector<SongReadyItem>(data);
        case 3510: return DescribeVector<CamStateItem>(data);
        case 4501: return *static_cast<std::string*>(data);
        case 1005: case 1034: return DescribeVector<JoinFriendRequestItem>(data);
        case 1035: case 1040: return DescribeVector<EchoJoinFriendRequestItem>(data);
        case 1006: return DescribeVector<UnicastTextMsgItem>(data);
        case 2533: return DescribeVector<UpdateHeadImgItem>(data);
        case 2534: return DescribeVector<AddFNotifyItem>(data);
        case 3508: return DescribeVector<JoinBlackItem>(data);
        case 3522: return DescribeVector<TcpInfoTransitItem>(data);
        // A single record and not a vector, so the text has no brackets: b|2.
        case 3527: return Describe(*static_cast<TwoWStringRecord*>(data));
        case 3528: return DescribeVector<PauseMsgInfo>(data);
        default: return std::string("?");
    }
}

// Puts the given XML into ITEM elements without escaping it, so each text must already be well
// formed.
std::string Items(const std::vector<std::string>& items) {
    std::string xml = "<ROOT>";
    for (const std::string& item : items) xml += "<ITEM>" + item + "</ITEM>";
    return xml + "</ROOT>";
}

// PushAndWait sends a packet with a header and no body for this text. Compressing it would give a
// body of a few bytes, which is a different case.
constexpr const char* kNoBody = "";
// Goes out compressed like any other body, so it unpacks well and fails at the parsing. The result
// is kResultNoRows, not the kResultBadReplyBody of a packet without a body.
const std::string kNotXml = "this is not xml";

}  // namespace

class RoomNotices : public RoomServiceTest {
protected:
    // The decoder is set once the link stands, so it sees the calls of the notices under test. If
    // the link fails, the assertion in SetUp keeps the test body from running.
    void SetUp() override {
        RoomServiceTest::SetUp();
        ASSERT_TRUE(LinkWithoutLogin());
        Calls().SetDecoder(&DescribeCall);
    }

    // Pushes a packet (a body is compressed; none is header only) and returns the next
    // call of the event.
    std::optional<RecordedCall> PushAndWait(uint16_t command, const std::string& xml, int16_t result = 0,
                                            int event = -1, int timeoutMs = 20000) {
        // Callers that give no event wait for the one with the command's own number.
        if (event < 0) event = command;
        // Counted before the push. If it were counted afterwards, a quick report could already be
        // included and the wait would look for a second one that does not come.
        const size_t before = CountEvents(event);
        m_node.Push(ScriptedPacket{command, result, xml.empty() ? std::string() : ZlibCompress(xml), 0});
        return WaitForEvent(event, timeoutMs, before);
    }
};

TEST_F(RoomNotices, EachNoticeGivesItsEventAndRecords) {
    struct Case {
        const char* name;
        uint16_t command;
        std::string xml;
        // headerResult goes out in the packet header, while result is what the callback must
        // receive. The two can differ: 3525 with a body and -3 in the header reports 0.
        int16_t headerResult;
        int result;
        std::string data;
    };
    // The twenty values all differ, so two fields swapped in the client would change the text.
    const std::string song =
        "<ID>3</ID><SONGID>S1</SONGID><SONGNAME>歌</SONGNAME><SONGPY>G</SONGPY><LANGUAGECODE>1</LANGUAGECODE>"
        "<SONGNUM>2</SONGNUM><SONGADDRESS>A</SONGADDRESS><SONGTYPE>T</SONGTYPE><SONGBH>8</SONGBH><SONGERYG>E</SONGERYG>"
        "<SINGERNAME>SN</SINGERNAME><SINGERPY>SP</SINGERPY><FLASH1>a</FLASH1><FLASH2>b</FLASH2><FLASH3>c</FLASH3>"
        "<FLASH4>d</FLASH4><FLASH5>e</FLASH5><SINGERNO>9</SINGERNO><SINGERBH>18</SINGERBH><USERID>u7</USERID>";
    const std::string songText = "3|S1|歌|G|1|2|A|T|8|E|SN|SP|a|b|c|d|e|9|18|u7";
    // For a packet without a body, a code other than 0 in the header is passed on, as with -8 for
    // command 5, and 0 becomes kResultBadReplyBody. The keep-alive answer 1018 is an exception: it
    // has no body by nature and reports 0. Fields missing from an ITEM read as empty text or 0, so
    // a second row with just USERID u2 gives u2|0|0.
    const Case cases[] = {
        // The family's shared outcomes.
        {"state list", 5, Items({"<USERID>u1</USERID><ACTTYPE>1</ACTTYPE><STATETYPE>2</STATETYPE>", "<USERID>u2</USERID>"}),
         0, 0, "[u1|1|2;u2|0|0]"},
        {"no item", 5, "<ROOT/>", 0, kResultNoRows, "null"},
        {"not xml", 5, kNotXml, 0, kResultNoRows, "null"},
        {"header only, result 0", 5, kNoBody, 0, kResultBadReplyBody, "null"},
        {"header only with a code", 5, kNoBody, -8, -8, "null"},
        // Room and song notices.
        {"keep-alive answer", 1018, kNoBody, 0, 0, "null"},
        {"quit kns", 10, kNoBody, -4, -4, "null"},
        {"song added", 1027, Items({song}), 0, 0, "[" + songText + "]"},
        {"song added, no item", 1027, "<ROOT/>", 0, kResultNoRows, "null"},
        {"song deleted, no item", 1029, "<ROOT/>", 0, 0, "[]"},
        {"song cut, no item", 1031, "<ROOT/>", 0, 0, "[]"},
        {"song list", 3509, Items({song, "<ID>4</ID>"}), 0, 0,
         "[" + songText + ";4|||||||||||||||||||]"},
        {"song list, no item", 3509, "<ROOT/>", 0, 0, "[]"},
        {"sing", 1030, Items({"<ID>1</ID><PLAYTIME>x</PLAYTIME>", "<ID>2</ID><PLAYTIME>y</PLAYTIME>"}), 0, 0, "2"},
        {"sing, no item", 1030, "<ROOT/>", 0, kResultNoRows, "null"},
        {"room destroyed", 3504, Items({"<ROOMID>R8</ROOMID>", "<ROOMID>R9</ROOMID>"}), 0, 0, "R9"},
        {"member left", 3505, Items({"<ROOMID>R</ROOMID><USERID>U</USERID>"}), 0, 0, "[R|U]"},
        {"song ready", 3506, Items({"<ROOMID>R</ROOMID><ID>4</ID>"}), 0, 0, "[R|4]"},
        {"song ready with a code", 3506, kNoBody, -2, -2, "null"},
        {"camera state", 3510, Items({"<ROOMID>R</ROOMID><CAMSTATE>1</CAMSTATE>", "<ROOMID>Q</ROOMID>"}), 0, 0,
         "[R|1;Q|0]"},
        {"server time", 4501, Items({"<CURRTIME>2012-05-01 10:00:00.123</CURRTIME>"}), 0, 0,
         "2012-05-01 10:00:00.123"},
        // The notices that hand over one value or act per row stop at a body without ITEM.
        {"room id, no item", 1041, "<ROOT/>", 0, kResultNoRows, "null"},
        {"room destroyed, no item", 3504, "<ROOT/>", 0, kResultNoRows, "null"},
        {"camera state, no item", 3510, "<ROOT/>", 0, kResultNoRows, "null"},
        {"song ready for the peer, no item", 3513, "<ROOT/>", 0, kResultNoRows, "null"},
        {"song ready to play, no item", 3514, "<ROOT/>", 0, kResultNoRows, "null"},
        {"server time, no item", 4501, "<ROOT/>", 0, kResultNoRows, "null"},
        // Friend, message and account notices.
        {"friend request", 1005,
         Items({"<MYID>f</MYID><MYNICKNAME>他</MYNICKNAME><FRIENDID>me</FRIENDID><FNICKNAME>我</FNICKNAME>"
                "<REQCONTEXT>hi</REQCONTEXT><MYNODEID>9</MYNODEID><FRIENDNODEID>7</FRIENDNODEID>"
                "<SENDTIME>t1</SENDTIME><FRGPTYPE>2</FRGPTYPE>"}),
         0, 0, "[me|我|f|他|hi|7|9|t1|2]"},
        {"sing request", 1034, Items({"<MYID>f</MYID><MYNICKNAME>他</MYNICKNAME><MYNODEID>9</MYNODEID><REQCONTEXT>x</REQCONTEXT>"}),
         0, 0, "[||f|他||0|9||0]"},
        {"friend answer", 1035,
         Items({"<USERID>f</USERID><MYNICKNAME>他</MYNICKNAME><FNICKNAME>我</FNICKNAME><ISSUCCESS>1</ISSUCCESS>"
                "<REASON>ok</REASON>"}),
         0, 0, "[我|他|f|1|ok]"},
        {"sing answer", 1040, Items({"<USERID>f</USERID><ISSUCCESS>0</ISSUCCESS><REASON>busy</REASON><FNICKNAME>x</FNICKNAME>"}),
         0, 0, "[||f|0|busy]"},
        {"text message", 1006,
         Items({"<FNICKNAME>我</FNICKNAME><USERID>f</USERID><UNICKNAME>他</UNICKNAME><FONT>Song</FONT>"
                "<FONTSIZE>12</FONTSIZE><FONTCOLOR>255</FONTCOLOR><FONTSTYLE>1</FONTSTYLE><TEXT>你好</TEXT>"
                "<SENDTIME>10:00</SENDTIME>"}),
         0, 0, "[我|f|他|Song|12|255|1|你好|10:00]"},
        {"head image", 2533, Items({"<FUID>f</FUID><USERID>u</USERID><TYPE>2</TYPE><VALUES>v</VALUES>"}), 0, 0,
         "[f|u|2|v]"},
        {"friend added", 2534,
         Items({"<USERID>u</USERID><NICKNAME>n</NICKNAME><SEX>1</SEX><PROVINCE>p</PROVINCE><TYPEID>t</TYPEID>"
                "<STATETYPE>s</STATETYPE><LOGINNODE>5</LOGINNODE><FUNOTENAME>fn</FUNOTENAME><HEADIMG>h</HEADIMG>"}),
         0, 0, "[u|n|1|p|t|s|5|fn|h]"},
        {"black list", 3508, Items({"<SESSIONID>S</SESSIONID><BLACKUSERID>b</BLACKUSERID>"}), 0, 0, "[S|b]"},
        {"black list, no item", 3508, "<ROOT/>", 0, 0, "[]"},
        {"member state", 3518, Items({"<USERID>u</USERID><STATE>3</STATE><ACTTYPE>9</ACTTYPE>"}), 0, 0, "[u|0|3]"},
        {"system text", 3519, Items({"<TEXT>t</TEXT><SENDTIME>s</SENDTIME>"}), 0, 0, "[t|s]"},
        {"tcp info", 3522,
         Items({"<FRIENDID>me</FRIENDID><USERID>f</USERID><DATATYPE>1</DATATYPE><WANIP>w</WANIP><WANPORT>1</WANPORT>"
                "<LANIP>l</LANIP><LANPORT>2</LANPORT>"}),
         0, 0, "[me|f|1|w|1|l|2]"},
        {"tcp info, no item", 3522, "<ROOT/>", 0, 0, "[]"},
        {"ktv opened", 3523, Items({"<USERID>a</USERID>", "<USERID>b</USERID>"}), 0, 0, "b"},
        {"ktv opened, no item", 3523, "<ROOT/>", 0, 0, "null"},
        {"ktv opened, bad body", 3523, kNoBody, 0, kResultBadReplyBody, "null"},
        {"short answer refused", 3525, Items({"<A>1</A>"}), -3, 0, "null"},
        {"short answer refused, header only", 3525, kNoBody, -3, -3, "null"},
        {"single fee", 3526, Items({"<USERID>a</USERID>", "<USERID>b</USERID>"}), 0, 0, "b"},
        {"single fee, no item", 3526, "<ROOT/>", 0, 0, "null"},
        {"fee deleted", 3527, Items({"<USERID>a</USERID><NOTICECODE>1</NOTICECODE>", "<USERID>b</USERID><NOTICECODE>2</NOTICECODE>"}),
         0, 0, "b|2"},
        {"fee deleted, no item", 3527, "<ROOT/>", 0, 0, "null"},
        {"pause", 3528,
         Items({"<STARTTIME>s1</STARTTIME><ENDTIME>e1</ENDTIME><PUBLISHTIME>p1</PUBLISHTIME><TITLE>停</TITLE>"
                "<CONTENT>c1</CONTENT>",
                "<STARTTIME>s2</STARTTIME>", "<TITLE>t3</TITLE>"}),
         0, 0, "[s1|e1|p1|停|c1;s2||||;|||t3|]"},
        {"pause, no item", 3528, "<ROOT/>", 0, kResultNoRowsFamily, "null"},
    };
    // A body without ITEM has three outcomes, depending on the command: a failure with null, such
    // as 3504 with kResultNoRows; success with an empty vector, such as 1029; or success with
    // null, such as 3526. The pause notice 3528 fails with a code of its own, kResultNoRowsFamily.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto call = PushAndWait(c.command, c.xml, c.headerResult);
        // Stops the table at the first notice that gives no call, since the checks below read the
        // call.
        ASSERT_TRUE(call);
        EXPECT_EQ(call->result, c.result);
        // Zero for the whole table. The level report and the short answer 3524, which do fill the
        // count, have their own tests.
        EXPECT_EQ(call->count, 0);
        // Where an event hands over one value, the last ITEM wins: rooms R8 and R9 give R9, and
        // IDs 1 and 2 give 2.
        EXPECT_EQ(std::any_cast<std::string>(call->data), c.data);
    }
}

TEST_F(RoomNotices, GzipBodiesAreReadLikeZlibOnes) {
    const size_t before = CountEvents(3519);
    // Pushed directly, because PushAndWait would compress the body with zlib.
    m_node.Push(ScriptedPacket{3519, 0, GzipCompress(Items({"<TEXT>t</TEXT><SENDTIME>s</SENDTIME>"})), 0});
    auto call = WaitForEvent(3519, 20000, before);
    ASSERT_TRUE(call);
    EXPECT_EQ(std::any_cast<std::string>(call->data), "[t|s]");
}

TEST_F(RoomNotices, RoomIdFollowsTheRoomNotices) {
    // Three rows, of which the last is both reported and stored as the room id.
    auto call = PushAndWait(1041, Items({"<ROOMID>R1</ROOMID>", "<ROOMID>R2</ROOMID>", "<ROOMID>R3</ROOMID>"}));
    EXPECT_EQ(std::any_cast<std::string>(call->data), "R3");
    EXPECT_EQ(Room().RoomId(), L"R3");
    PushAndWait(1041, "<ROOT/>");   // a failed notice changes nothing
    EXPECT_EQ(Room().RoomId(), L"R3");
    // Command 9 clears the room id just when its result is 0; with -2 the code is reported and the
    // id stays.
    EXPECT_EQ(PushAndWait(9, kNoBody, -2)->result, -2);
    EXPECT_EQ(Room().RoomId(), L"R3");
    EXPECT_EQ(PushAndWait(9, kNoBody)->result, 0);
    EXPECT_EQ(Room().RoomId(), L"");
}

TEST_F(RoomNotices, LoginElsewhereReplacesTheUserId) {
    EXPECT_EQ(std::any_cast<std::string>(PushAndWait(3520, Items({"<USERID>u2</USERID>"}))->data), "u2");
    EXPECT_EQ(Room().UserId(), L"u2");
    // Without an ITEM this notice still succeeds and hands over the id the client already holds,
    // here the u2 stored by the first one.
    auto empty = PushAndWait(3520, "<ROOT/>");
    EXPECT_EQ(empty->result, 0);
    EXPECT_EQ(std::any_cast<std::string>(empty->data), "u2");
    // The two packets without a body fail, and neither may touch the stored id.
    EXPECT_EQ(PushAndWait(3520, kNoBody)->result, kResultBadReplyBody);
    EXPECT_EQ(PushAndWait(3520, kNoBody, -6)->result, -6);
    EXPECT_EQ(Room().UserId(), L"u2");
    // The state sent after the next registration carries the new id.
    const size_t before = NodeBodies(5).size();
    Room().RsgistToKns();
    WaitUntil([&] { return NodeBodies(5).size() > before; });
    ASSERT_EQ(NodeBodies(5).size(), before + 1);
    EXPECT_NE(NodeBodies(5).back().find("<USERID>u2</USERID>"), std::string::npos);
}

TEST_F(RoomNotices, CameraStateWithASingModelSetsItAndReportsNothing) {
    struct Case { int camState; int model; };
    // A CAMSTATE of 60000 plus n sets sing model n, so 60003 would set 3 if taken plainly; the
    // table shows that the pairs must be read from here instead, with 60003 giving 2 and 60002
    // giving 3.
    const Case cases[] = {{60003, 2}, {60002, 3}, {60001, 1}, {60004, 4}, {60000, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.camState);
        // Switched on again for each case, since a model other than 0 in the case before has
        // turned it off.
        Room().P2P().Audio().SetSendEnabled(1);
        const size_t before = CountEvents(3510);
        // The model row stands between two ordinary camera states. It must silence the report of
        // the whole notice, and the ordinary state 2 after it must not replace the model.
        m_node.Push(ScriptedPacket{3510, 0,
                                   ZlibCompress(Items({"<ROOMID>R</ROOMID><CAMSTATE>1</CAMSTATE>",
                                                       "<ROOMID>R</ROOMID><CAMSTATE>" + N(c.camState) + "</CAMSTATE>",
                                                       "<ROOMID>R</ROOMID><CAMSTATE>2</CAMSTATE>"})),
                                   0});
        // A later notice shows the first one has been handled.
        ASSERT_TRUE(PushAndWait(4501, Items({"<CURRTIME>t</CURRTIME>"})));
        EXPECT_EQ(CountEvents(3510), before);
        EXPECT_EQ(Room().P2P().SingModel(), c.model);
        EXPECT_EQ(Room().P2P().Audio().SendEnabled(), c.model == 0 ? 1 : 0);   // a model other than 0 stops the sound
    }
}

TEST_F(RoomNotices, SongReadyOfThePeerCombinesTheSingModelsAndAnswersWithACameraState) {
    // The audio channel of a client without P2P reports level 5: own model 2.
    struct Case { int pushed; int combined; };
    // With own model 2, a pushed 2 is the one value here that combines to 0; the others give 3,
    // including a pushed 0, which the plain pair table further down does not list.
    const Case cases[] = {{2, 0}, {1, 3}, {-1, 3}, {0, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pushed);
        // Answers of earlier cases stay in the node's list, so each case expects exactly one more.
        const size_t before = NodeBodies(3510).size();
        auto call = PushAndWait(3513, Items({"<ROOMID>R5</ROOMID><ID>8</ID><SINGMODEL>" + N(c.pushed) + "</SINGMODEL>"}));
        ASSERT_TRUE(call);
        EXPECT_EQ(std::any_cast<std::string>(call->data), "[R5|8]");
        EXPECT_EQ(Room().P2P().SingModel(), c.combined);
        EXPECT_EQ(Room().P2P().SongSeq(), 8);
        // The answer travels to the node apart from the callback, so its arrival is polled.
        WaitUntil([&] { return NodeBodies(3510).size() > before; });
        ASSERT_EQ(NodeBodies(3510).size(), before + 1);
        // The combined model goes back as 60000 plus its number: own 2 and pushed 1 combine to 3
        // and are sent as 60003.
        EXPECT_EQ(NodeBodies(3510).back(),
                  XmlBody("<SESSIONID>S-1</SESSIONID><ROOMID>R5</ROOMID><CAMSTATE>" + N(60000 + c.combined) +
                          "</CAMSTATE>"));
    }
}

TEST_F(RoomNotices, ReadyWaitsOfOneNoticeShareOneBudget) {
    // One budget of 5 waits of 100 ms is half a second; 30 rows waiting 5 each would hold
    // the link 15 s. The bound between keeps a wide margin for slow machines.
    RoomTimings timings = FastRoomTimings();
    timings.readyWaitStepMs = 100;
    timings.readyWaitSteps = 5;
    Room().SetTimings(timings);
    std::vector<std::string> items;
    for (int i = 0; i < 30; ++i) items.push_back("<ROOMID>R</ROOMID><ID>" + N(i) + "</ID><SINGMODEL>2</SINGMODEL>");
    const auto start = std::chrono::steady_clock::now();
    auto call = PushAndWait(3513, Items(items), 0, -1, 20000);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(call);
    // Slightly under the 500 ms of the budget, to allow for rounding in the clocks. It shows that
    // the notice did wait.
    EXPECT_GE(elapsed, std::chrono::milliseconds(490));
    EXPECT_LT(elapsed, std::chrono::milliseconds(7500));
    // The last row has ID 29, so rows after the spent budget are still handled; they just no
    // longer wait.
    EXPECT_EQ(Room().P2P().SongSeq(), 29);
}

TEST_F(RoomNotices, ReadyFlagEndsTheWaitAtOnce) {
    // Without the flag the notice would wait at least one step of 20 s.
    RoomTimings timings = FastRoomTimings();
    // Twice the 10 s allowed below, so even one step of waiting fails the test.
    timings.readyWaitStepMs = 20000;
    Room().SetTimings(timings);
    // The flag has to be up before the notice is pushed, because the notice would otherwise start
    // its wait without it.
    EXPECT_EQ(Room().SetSendOrNot(1), 1);   // raises the ready flag after its short pauses
    ASSERT_EQ(Room().P2P().ReadyFlag(), 1);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(PushAndWait(3513, Items({"<ROOMID>R</ROOMID><ID>1</ID><SINGMODEL>2</SINGMODEL>"}), 0, -1, 10000));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST_F(RoomNotices, SongPlayNoticeGivesThreeReportsInOrder) {
    // A model set by hand, to be recognised as the result of the first report.
    Room().P2P().SetSingModel(3);
    // Counts the calls of all events, since the three reports have different numbers. Waiting for
    // 3514, the last of them, means that the other two are recorded by then.
    const size_t before = Calls().Count();
    auto last = PushAndWait(3514, Items({"<ROOMID>R</ROOMID><ID>5</ID>", "<ROOMID>R</ROOMID><ID>6</ID>"}));
    ASSERT_TRUE(last);
    auto calls = Calls().Calls();
    ASSERT_EQ(calls.size(), before + 3);
    EXPECT_EQ(calls[before].event, EVENT_SING_MODEL);
    EXPECT_EQ(calls[before].result, 3);
    EXPECT_FALSE(calls[before].hadData);
    EXPECT_EQ(calls[before + 1].event, EVENT_P2P_NET_LEVEL);
    EXPECT_EQ(calls[before + 1].count, 4);
    // No song ready notice came before this one, so there is no average yet and the level is 0.
    EXPECT_EQ(std::any_cast<std::string>(calls[before + 1].data), "0");
    EXPECT_EQ(calls[before + 2].event, 3514);
    // The ID of the last row, as in the other notices that hand over one value.
    EXPECT_EQ(std::any_cast<std::string>(calls[before + 2].data), "6");
}

TEST_F(RoomNotices, SongNoticesUseTheLevelsOfTheAudioChannel) {
    P2PNetWork& audio = Room().P2P().Audio();
    audio.LevelFromDelay(100);   // level 3
    audio.LevelFromDelay(60);    // level 4: average 3, own model 1
    const size_t before = NodeBodies(3510).size();
    // The average is (3 + 4) / 2 = 3 in whole numbers. Own model 1 and pushed 1 combine to 1, sent
    // as 60001. Without the measured delays the own model would be 2 and the pair would give 3, so
    // the result shows that the channel's levels were used.
    ASSERT_TRUE(PushAndWait(3513, Items({"<ROOMID>R5</ROOMID><ID>8</ID><SINGMODEL>1</SINGMODEL>"})));
    EXPECT_EQ(Room().P2P().SingModel(), 1);
    WaitUntil([&] { return NodeBodies(3510).size() > before; });
    ASSERT_EQ(NodeBodies(3510).size(), before + 1);
    EXPECT_EQ(NodeBodies(3510).back(), XmlBody("<SESSIONID>S-1</SESSIONID><ROOMID>R5</ROOMID><CAMSTATE>60001</CAMSTATE>"));

    // The play notice reports the average the ready notice took.
    const size_t calls = Calls().Count();
    ASSERT_TRUE(PushAndWait(3514, Items({"<ROOMID>R5</ROOMID><ID>8</ID>"})));
    auto all = Calls().Calls();
    ASSERT_EQ(all.size(), calls + 3);
    // The first report carries the combined model 1 and the second the average level 3.
    EXPECT_EQ(all[calls].result, 1);
    EXPECT_EQ(all[calls + 1].event, EVENT_P2P_NET_LEVEL);
    EXPECT_EQ(std::any_cast<std::string>(all[calls + 1].data), "3");
}

TEST_F(RoomNotices, RoomDestroyedStartsTheChannelsOver) {
    P2PSession& p2p = Room().P2P();
    // The values set here differ from those of a fresh channel, so the checks after the notice can
    // tell a reset from no change.
    p2p.Audio().SetSendCount(170);
    p2p.Video().SetSendEnabled(0);
    p2p.Video().LevelFromDelay(10);     // level 5
    // Before the notice the average is (5 + 0) / 2 = 2. Without a reset the last check would find
    // that 2 instead of 0.
    p2p.Video().LevelFromDelay(6000);   // level 0: the totals average 2, the last level is 0
    ASSERT_TRUE(PushAndWait(3504, Items({"<ROOMID>R</ROOMID>"})));
    EXPECT_EQ(p2p.Audio().SendCount(), P2PNetWork::kFirstSendCount);
    EXPECT_EQ(p2p.Video().SendEnabled(), 1);
    EXPECT_EQ(p2p.Video().GetAverageLevel(), 0);   // totals cleared: the last level
}

TEST_F(RoomNotices, SingNoticeWaitsForItsPlayTimeOnTheLocalClock) {
    // The play time is a second ahead; the cap of 30 s is far beyond it.
    RoomTimings timings = FastRoomTimings();
    timings.singWaitCapMs = 30000;
    Room().SetTimings(timings);
    const auto playAt = std::chrono::system_clock::now() + std::chrono::milliseconds(1000);
    const std::time_t seconds = std::chrono::system_clock::to_time_t(playAt);
    // The part of the second that the time_t drops; it is added to the text below.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(playAt.time_since_epoch()).count() % 1000;
    std::tm local{};
    // Local time, because the client compares the play time with its local clock. A UTC text would
    // be off by the zone's hours and would either not wait or run into the cap.
    localtime_r(&seconds, &local);
    char text[64];
    const size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    // Padded to three digits, because 7 ms must read .007; .7 would be a different time.
    std::snprintf(text + length, sizeof text - length, ".%03d", static_cast<int>(ms));

    const auto start = std::chrono::steady_clock::now();
    auto call = PushAndWait(1030, Items({"<ID>4</ID><PLAYTIME>" + std::string(text) + "</PLAYTIME>"}), 0, -1, 30000);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(call);
    EXPECT_EQ(std::any_cast<std::string>(call->data), "4");
    // Less than the full second, since some of it passes between taking the play time and starting
    // the clock. The upper bound stays below the 30 s cap, so a wait that ran to the cap would
    // fail.
    EXPECT_GE(elapsed, std::chrono::milliseconds(900));
    EXPECT_LT(elapsed, std::chrono::seconds(15));
}

TEST_F(RoomNotices, WithoutACallbackTheNoticesStillChangeTheClient) {
    Room().SetCallBackFunc(nullptr);
    // Pushed directly, because PushAndWait would wait for an event that cannot be recorded without
    // a callback. The client's state is polled instead.
    m_node.Push(ScriptedPacket{1041, 0, ZlibCompress(Items({"<ROOMID>R4</ROOMID>"})), 0});
    m_node.Push(ScriptedPacket{3510, 0, ZlibCompress(Items({"<ROOMID>R</ROOMID><CAMSTATE>60004</CAMSTATE>"})), 0});
    WaitUntil([&] { return Room().RoomId() == L"R4" && Room().P2P().SingModel() == 4; });
    EXPECT_EQ(Room().RoomId(), L"R4");
    EXPECT_EQ(Room().P2P().SingModel(), 4);
}

TEST(SingModels, PairsGiveThePartsModels) {
    struct Case { int own; int pushed; int combined; };
    // The order of the pair matters: own 1 with pushed 2 gives 2, but own 2 with pushed 1 gives 3.
    // Equal pairs have results of their own: 0 for 2, 1 for 1 and 4 for -1.
    const Case cases[] = {{2, 2, 0}, {1, 1, 1}, {1, 2, 2}, {1, -1, 2}, {-1, -1, 4},
                          {2, 1, 3}, {2, -1, 3}, {-1, 2, 3}, {-1, 1, 3}};
    for (const Case& c : cases) EXPECT_EQ(CombineSingModels(c.own, c.pushed), c.combined) << c.own << "," << c.pushed;
}

// The arguments are the play time in seconds and milliseconds, the current time in the same form,
// and the cap. The far year below is about 9.47e15 seconds; times 1000 that exceeds the largest
// signed 64-bit number, about 9.22e18, so the limit has to hold without such a product.
TEST(PlayTimeWait, IsTheTimeLeftAndNeverMoreThanTheCap) {
    // Same second, 500 - 200 = 300 ms left.
    EXPECT_EQ(PlayTimeWaitMs(100, 500, 100, 200, 10000), 300);
    // The next second begins in 1000 - 900 = 100 ms, so a negative difference of the milliseconds
    // must be set against the seconds.
    EXPECT_EQ(PlayTimeWaitMs(101, 0, 100, 900, 10000), 100);
    EXPECT_EQ(PlayTimeWaitMs(100, 0, 100, 1, 10000), 0);        // already past
    EXPECT_EQ(PlayTimeWaitMs(2000000000, 0, 0, 0, 10000), 10000);   // a server far ahead holds the link no longer
    // A time text may name the year 300,000,000: its milliseconds would overflow, never "already past".
    EXPECT_EQ(PlayTimeWaitMs(9467023432780800LL, 0, 1700000000, 0, 10000), 10000);
}

TEST_F(RoomNotices, ShortAnswerHandsOverItsRowsAsARecordSet) {
    // Replaces the decoder of SetUp, which has no case for 3524. The rows are read inside the
    // callback, and what leaves it is a plain text.
    Calls().SetDecoder([](void* data, int, int event, int) -> std::any {
        if (!data || event != 3524) return {};
        auto* records = static_cast<ICParsePacket*>(data);
        std::string out = N(records->GetRowCount());
        char value[64];
        // Rows are numbered from 1, so the last one equals the row count.
        for (unsigned row = 1; row <= static_cast<unsigned>(records->GetRowCount()); ++row) {
            records->GetValue("NAME", value, sizeof value, row);
            out += std::string("|") + value;
        }
        return out;
    });
    const std::string xml = Items({"<NAME>a</NAME>", "<NAME>b</NAME>"});
    auto call = PushAndWait(3524, xml);
    ASSERT_TRUE(call);
    EXPECT_EQ(call->result, 0);
    // The count is the length of the XML after unpacking, not of the compressed body that was
    // sent.
    EXPECT_EQ(call->count, static_cast<int>(xml.size()));
    EXPECT_EQ(std::any_cast<std::string>(call->data), "2|a|b");
    // A declared document type is refused by the loader: the answer comes without rows.
    auto typed = PushAndWait(3524, "<!DOCTYPE ROOT [<!ENTITY e \"x\">]><ROOT><ITEM><NAME>&e;</NAME></ITEM></ROOT>");
    ASSERT_TRUE(typed);
    // Unlike the notices that fail without rows, this answer still reports 0 and hands over a
    // record set, whose row count is 0.
    EXPECT_EQ(typed->result, 0);
    EXPECT_EQ(std::any_cast<std::string>(typed->data), "0");
    // Without a body the usual rule holds again: a code in the header is passed on, and 0 becomes
    // kResultBadReplyBody.
    EXPECT_EQ(PushAndWait(3524, kNoBody, -4)->result, -4);
    EXPECT_EQ(PushAndWait(3524, kNoBody)->result, kResultBadReplyBody);
}
