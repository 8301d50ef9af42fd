#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "core/result_codes.h"
#include "karvonet/parse_packet.h"
#include "karvonet/room_records.h"
#include "karvonet/song_records.h"
#include "room/room_request.h"
#include "support/main_service_fixture.h"
#include "support/room_service_fixture.h"
#include "support/wait_until.h"

using namespace testing_support;

// Adds a second server to the room fixture, so that a request sent by the wrong route shows up at
// the wrong server. Tests wrap Ready in ASSERT_TRUE because it reports a failed setup only through
// its return value.
class RoomRequests : public RoomServiceTest {
protected:
    // The long link with own node 7 (the node) and friend node 9 (the friend's server),
    // and the current room R-1.
    bool Ready(std::vector<KnsNodeRecord> nodes = {}) {
        // An empty list means the default table, so a test cannot use this helper to ask for a
        // table without nodes. A test that passes its own list replaces both entries and must name
        // the own node itself if it needs one.
        if (nodes.empty()) {
            nodes = {{kOwnNode, "127.0.0.1", m_node.Port(), 0, 0, 0},
                     {kFriendNode, "127.0.0.1", m_friend.Port(), 0, 0, 0}};
        }
        // The table has to be filled before the link is opened, because the own node id is found
        // from it: without an entry for the node's port, KnsNodeId stays 0.
        Main().AppendKnsNodes(nodes);
        if (!LinkWithoutLogin()) return false;
        // This notice is what gives the room object its current room. Requests without a room
        // argument send R-1 because of it.
        m_node.Push(ScriptedPacket{1041, 0, ZlibCompress("<ROOT><ITEM><ROOMID>R-1</ROOMID></ITEM></ROOT>"), 0});
        // Waiting for the event makes sure the room id has been taken in before a test sends
        // anything. Without the wait, a request could go out with no room or with an old one.
        return WaitForEvent(1041).has_value();
    }

    // Listens on a port of its own, which Ready lists under kFriendNode. A test can stop it to
    // make the listed address unreachable.
    StandInServer m_friend;
};

namespace {

// Tells the table test which of the two servers must receive a request.
enum class Route { Own, Friend };

}  // namespace

// Calls the request methods one after another on a single link and compares the complete body of
// each request. The cases share state, namely the nickname and the friend's address, so their
// order is part of the test.
TEST_F(RoomRequests, EverySlotSendsItsCommandAndFieldsByItsRoute) {
    ASSERT_TRUE(Ready());
    EXPECT_EQ(Room().KnsNodeId(), kOwnNode);
    // Request 3 is the registration sent when the link opens, so its connection number identifies
    // the link. Own-route requests are compared with it later.
    const int linkConnection = m_node.RequestsFor(3)[0].connection;

    // Each text field has a different value, so a field written under a neighbour's tag changes
    // the body and fails the comparison. ID 99 is left out of the expected body, which shows that
    // it is not sent.
    SongInfoRecord song;
    song.ID = 99;
    song.SONGID = L"S1";
    song.SONGNAME = L"N";
    song.SONGPY = L"PY";
    song.LANGUAGECODE = L"L";
    song.SONGNUM = L"4";
    song.SONGADDRESS = L"A";
    song.SONGTYPE = L"T";
    song.SONGBH = L"BH8";
    song.SONGERYG = L"E";
    song.SINGERNAME = L"SN";
    song.SINGERPY = L"SP";
    song.FLASH1 = L"F1";
    song.FLASH2 = L"F2";
    song.FLASH3 = L"F3";
    song.FLASH4 = L"F4";
    song.FLASH5 = L"F5";
    song.SINGERNO = L"NO";
    song.SINGERBH = L"BH18";
    const StateInfoNotifyItem state{L"u9", 2, -3};
    // The record is seen from the friend's side and the request turns it round: MYID f2 goes out
    // as FRIENDID, and MYNODEID 12 as FRIENDNODEID. The sender's fields are u1 and node 7 from the
    // session, so "own", "ownNick" and node 1 must not appear in the body.
    JoinFriendRequestItem join;
    join.FRIENDID = L"own";
    join.FNICKNAME = L"ownNick";
    join.MYID = L"f2";
    join.MYNICKNAME = L"fNick";
    join.REQCONTEXT = L"hello";
    join.FRIENDNODEID = 1;
    join.MYNODEID = 12;
    join.SENDTIME = "2012-05-01 10:00:00";
    join.FRGPTYPE = 3;
    // Turned round in the same way: USERID f2 becomes FRIENDID and MYNICKNAME fNick becomes
    // FNICKNAME. The nickname sent as MYNICKNAME is the current one, not the record's ownNick.
    EchoJoinFriendRequestItem echo;
    echo.FNICKNAME = L"ownNick";
    echo.MYNICKNAME = L"fNick";
    echo.USERID = L"f2";
    echo.ISSUCCESS = 1;
    echo.REASON = L"ok";
    // The two nicknames change places here: FNICKNAME "me" is sent as UNICKNAME, and UNICKNAME
    // "you" as FNICKNAME. USERID f2 is the receiver and goes out as FRIENDID, while u1 is filled
    // in as the sender.
    UnicastTextMsgItem text;
    text.FNICKNAME = L"me";
    text.USERID = L"f2";
    text.UNICKNAME = L"you";
    text.FONT = L"Song";
    text.FONTSIZE = L"12";
    text.FONTCOLOR = L"255";
    text.FONTSTYLE = L"0";
    text.TEXT = L"你好";
    text.SENDTIME = L"10:00";
    // Unlike the text message, this record is sent as it stands, so USERID is the record's "own"
    // and not the session's u1.
    TcpInfoTransitItem tcp{L"own", L"f2", 2, L"1.2.3.4", L"80", L"10.0.0.2", L"81"};
    // The id is text, and the leading zeros must survive. A conversion to a number on the way
    // would send 7.
    const std::wstring songId = L"007";

    struct Case {
        const char* name;
        std::function<int(RoomNetWork&)> call;
        uint16_t command;
        std::string fields;
        Route route;
    };
    // Every expected body starts with the session id. QuitKns and GetServerTime send nothing else.
    const std::string s = "<SESSIONID>S-1</SESSIONID>";
    // Characters outside ASCII are expected as hexadecimal references, for example U+4F60 as
    // &#x4F60;. The nickname in the first M2Fsing cases is the one from the login data, and the
    // last case repeats the call to see the refreshed one.
    const Case cases[] = {
        {"M2Fsing to a friend", [](RoomNetWork& r) { return r.M2Fsing(L"f1", kFriendNode); }, 1034,
         s + "<MYID>u1</MYID><MYNICKNAME>&#x5C0F;&#x660E;</MYNICKNAME><FRIENDID>f1</FRIENDID><MYNODEID>7</MYNODEID>"
             "<FRIENDNODEID>9</FRIENDNODEID>",
         Route::Friend},
        {"M2Fsing on the own node", [](RoomNetWork& r) { return r.M2Fsing(L"f1", kOwnNode); }, 1034,
         s + "<MYID>u1</MYID><MYNICKNAME>&#x5C0F;&#x660E;</MYNICKNAME><FRIENDID>f1</FRIENDID><MYNODEID>7</MYNODEID>"
             "<FRIENDNODEID>7</FRIENDNODEID>",
         Route::Own},
        {"EchoM2Fsing", [](RoomNetWork& r) { return r.EchoM2Fsing(L"f1", kFriendNode, 1, L"ok"); }, 1040,
         s + "<USERID>u1</USERID><FRIENDID>f1</FRIENDID><ISSUCCESS>1</ISSUCCESS><REASON>ok</REASON>", Route::Friend},
        {"P2PAudioNotifyRequest", [](RoomNetWork& r) { return r.P2PAudioNotifyRequest(L"f1", kFriendNode); }, 1009,
         s + "<MYID>u1</MYID><FRIENDID>f1</FRIENDID><MYNODEID>7</MYNODEID><FRIENDNODEID>9</FRIENDNODEID>",
         Route::Friend},
        {"IntelCutOneSong", [](RoomNetWork& r) { return r.IntelCutOneSong(5); }, 1031,
         s + "<ROOMID>R-1</ROOMID><ID>5</ID>", Route::Own},
        {"CutOneSong", [](RoomNetWork& r) { return r.CutOneSong(L"R-2", -3); }, 1031,
         s + "<ROOMID>R-2</ROOMID><ID>-3</ID>", Route::Own},
        {"AndOneSongInfo", [&](RoomNetWork& r) { return r.AndOneSongInfo(&song); }, 1027,
         s + "<ROOMID>R-1</ROOMID><SONGID>S1</SONGID><SONGNAME>N</SONGNAME><SONGPY>PY</SONGPY>"
             "<LANGUAGECODE>L</LANGUAGECODE><SONGNUM>4</SONGNUM><SONGADDRESS>A</SONGADDRESS><SONGTYPE>T</SONGTYPE>"
             "<SONGBH>BH8</SONGBH><SONGERYG>E</SONGERYG><SINGERNAME>SN</SINGERNAME><SINGERPY>SP</SINGERPY>"
             "<FLASH1>F1</FLASH1><FLASH2>F2</FLASH2><FLASH3>F3</FLASH3><FLASH4>F4</FLASH4><FLASH5>F5</FLASH5>"
             "<SINGERNO>NO</SINGERNO><SINGERBH>BH18</SINGERBH>",
         Route::Own},
        {"IntelAndOneSong", [](RoomNetWork& r) { return r.IntelAndOneSong(L"S1", L"N"); }, 1027,
         s + "<ROOMID>R-1</ROOMID><SONGID>S1</SONGID><SONGNAME>N</SONGNAME>", Route::Own},
        {"AndOneSong", [](RoomNetWork& r) { return r.AndOneSong(L"R-2", L"S1", L"N"); }, 1027,
         s + "<ROOMID>R-2</ROOMID><SONGID>S1</SONGID><SONGNAME>N</SONGNAME>", Route::Own},
        {"IntelSendGiftCate", [](RoomNetWork& r) { return r.IntelSendGiftCate(2); }, 1016,
         s + "<ROOMID>R-1</ROOMID><GIFTCLASS>2</GIFTCLASS>", Route::Own},
        {"SendGiftCate", [](RoomNetWork& r) { return r.SendGiftCate(L"R-2", 3); }, 1016,
         s + "<ROOMID>R-2</ROOMID><GIFTCLASS>3</GIFTCLASS>", Route::Own},
        {"IntelSendCamState", [](RoomNetWork& r) { return r.IntelSendCamState(1); }, 3510,
         s + "<ROOMID>R-1</ROOMID><CAMSTATE>1</CAMSTATE>", Route::Own},
        {"SendCamState", [](RoomNetWork& r) { return r.SendCamState(L"R-2", 60003); }, 3510,
         s + "<ROOMID>R-2</ROOMID><CAMSTATE>60003</CAMSTATE>", Route::Own},
        {"IntelQuitRoom", [](RoomNetWork& r) { return r.IntelQuitRoom(); }, 9, s + "<ROOMID>R-1</ROOMID>", Route::Own},
        {"QuitRoom", [](RoomNetWork& r) { return r.QuitRoom(L"R-2"); }, 9, s + "<ROOMID>R-2</ROOMID>", Route::Own},
        {"QuitKns", [](RoomNetWork& r) { return r.QuitKns(); }, 10, s, Route::Own},
        {"StateInfoNotify", [&](RoomNetWork& r) { return r.StateInfoNotify(&state); }, 5,
         s + "<USERID>u9</USERID><ACTTYPE>2</ACTTYPE><STATETYPE>-3</STATETYPE>", Route::Own},
        {"IntelSongReadyNotify", [](RoomNetWork& r) { return r.IntelSongReadyNotify(4); }, 3506,
         s + "<ROOMID>R-1</ROOMID><ID>4</ID>", Route::Own},
        {"SongReadyNotify", [](RoomNetWork& r) { return r.SongReadyNotify(L"R-2", 4); }, 3506,
         s + "<ROOMID>R-2</ROOMID><ID>4</ID>", Route::Own},
        {"IntelNotifyRoomSong", [](RoomNetWork& r) { return r.IntelNotifyRoomSong(6); }, 3507,
         s + "<ROOMID>R-1</ROOMID><ID>6</ID>", Route::Own},
        {"NotifyRoomSong", [](RoomNetWork& r) { return r.NotifyRoomSong(L"R-2", 6); }, 3507,
         s + "<ROOMID>R-2</ROOMID><ID>6</ID>", Route::Own},
        {"GetRoomSongList", [](RoomNetWork& r) { return r.GetRoomSongList(); }, 3509, s + "<ROOMID>R-1</ROOMID>",
         Route::Own},
        {"JoinBlack", [](RoomNetWork& r) { return r.JoinBlack(L"b1"); }, 3508, s + "<BLACKUSERID>b1</BLACKUSERID>",
         Route::Own},
        {"UnicastTextMsg", [&](RoomNetWork& r) { return r.UnicastTextMsg(&text); }, 1006,
         s + "<USERID>u1</USERID><UNICKNAME>me</UNICKNAME><FRIENDID>f2</FRIENDID><FNICKNAME>you</FNICKNAME>"
             "<FONT>Song</FONT><FONTSIZE>12</FONTSIZE><FONTCOLOR>255</FONTCOLOR><FONTSTYLE>0</FONTSTYLE>"
             "<TEXT>&#x4F60;&#x597D;</TEXT><SENDTIME>10:00</SENDTIME>",
         Route::Own},
        {"DeleteSongFromSonglist", [&](RoomNetWork& r) { return r.DeleteSongFromSonglist(&songId); }, 1029,
         s + "<ROOMID>R-1</ROOMID><ID>007</ID>", Route::Own},
        {"GetServerTime", [](RoomNetWork& r) { return r.GetServerTime(); }, 4501, s, Route::Own},
        {"TcpInfoTransit", [&](RoomNetWork& r) { return r.TcpInfoTransit(&tcp); }, 3522,
         s + "<USERID>own</USERID><FRIENDID>f2</FRIENDID><DATATYPE>2</DATATYPE><WANIP>1.2.3.4</WANIP>"
             "<WANPORT>80</WANPORT><LANIP>10.0.0.2</LANIP><LANPORT>81</LANPORT>",
         Route::Own},
        {"JoinFriendRequest", [&](RoomNetWork& r) { return r.JoinFriendRequest(&join); }, 1005,
         s + "<MYID>u1</MYID><MYNICKNAME>&#x65B0;</MYNICKNAME><FRIENDID>f2</FRIENDID><REQCONTEXT>hello</REQCONTEXT>"
             "<MYNODEID>7</MYNODEID><FRIENDNODEID>12</FRIENDNODEID><SENDTIME>2012-05-01 10:00:00</SENDTIME>"
             "<FRGPTYPE>3</FRGPTYPE>",
         Route::Own},
        {"EchoJoinFriendRequest", [&](RoomNetWork& r) { return r.EchoJoinFriendRequest(&echo); }, 1035,
         s + "<USERID>u1</USERID><MYNICKNAME>&#x65B0;</MYNICKNAME><FRIENDID>f2</FRIENDID><FNICKNAME>fNick</FNICKNAME>"
             "<ISSUCCESS>1</ISSUCCESS><REASON>ok</REASON>",
         Route::Own},
        // The nickname refreshed by the friend requests is what a later M2Fsing sends.
        {"M2Fsing after a refresh", [](RoomNetWork& r) { return r.M2Fsing(L"f1", kOwnNode); }, 1034,
         s + "<MYID>u1</MYID><MYNICKNAME>&#x65B0;</MYNICKNAME><FRIENDID>f1</FRIENDID><MYNODEID>7</MYNODEID>"
             "<FRIENDNODEID>7</FRIENDNODEID>",
         Route::Own},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The nickname changes only at this point, so the cases before it must show the old name.
        // JoinFriendRequest is the first to pick up the new one, sent as &#x65B0;.
        if (std::string(c.name) == "JoinFriendRequest") Main().SetNickName(L"新");
        StandInServer& server = c.route == Route::Own ? m_node : m_friend;
        // Several cases share a command, such as 1034 or 1031, so the new request is recognised by
        // the count going up by one and not by the command alone.
        const size_t before = server.RequestsFor(c.command).size();
        EXPECT_EQ(c.call(Room()), 0);
        // A result of 0 does not mean that the server has the request yet. The assertion also
        // guards the next line, since back() on an empty list is undefined behaviour.
        ASSERT_TRUE(WaitUntil([&] { return server.RequestsFor(c.command).size() == before + 1; }));
        const RecordedRequest request = server.RequestsFor(c.command).back();
        // Comparing the whole body fixes the order of the fields too, and catches extra ones.
        EXPECT_EQ(request.body, XmlBody(c.fields));
        EXPECT_EQ(request.header.version, 2);
        EXPECT_EQ(request.header.result, 0);
        // An own-route request must use the open link, not a new connection to the same server.
        // The server alone would not show the difference.
        if (c.route == Route::Own) {
            EXPECT_EQ(request.connection, linkConnection);
        }
    }
    // An unwanted callback cannot be waited for, so the test leaves a short time in which a late
    // one could still arrive before it counts.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(Calls().Count(), 3u);   // the link event, the registration, the room id notice, nothing else
}

// Registration reports failure in its return value as well as through the callback. The other
// own-route request tested without a link, GetServerTime, returns 0 and leaves the failure to the
// callback.
TEST_F(RoomRequests, RegistrationGoesOnTheLinkFromTheCallersThread) {
    ASSERT_TRUE(Ready());
    EXPECT_EQ(Room().RsgistToKns(), 0);
    // The first registration was sent while the link was being opened, so this call makes the
    // second.
    ASSERT_TRUE(WaitUntil([&] { return NodeBodies(3).size() == 2; }));
    EXPECT_EQ(NodeBodies(3)[1], XmlBody("<SESSIONID>S-1</SESSIONID><DEVTYPE>0</DEVTYPE>"));
    ASSERT_TRUE(WaitForEvent(3, 20000, 1));   // the node answers it on the link

    Room().CloseKnsLongLink();
    EXPECT_EQ(Room().RsgistToKns(), -1);
    // The last argument passes over earlier events of the same command: 0 is the answer to the
    // first registration, 1 the answer to the second, and 2 this failure.
    auto failure = WaitForEvent(3, 1000, 2);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->result, kResultNetworkFailed);
}

TEST_F(RoomRequests, UnlistedFriendNodeGoesToThePreviousFriendServer) {
    ASSERT_TRUE(Ready());
    // This request makes the friend's server the current one. Node 12 below is in no table entry,
    // so the address chosen here is used again.
    EXPECT_EQ(Room().M2Fsing(L"f1", kFriendNode), 0);
    // Waiting here makes sure the first request has settled the friend's address before the second
    // one depends on it.
    ASSERT_TRUE(WaitUntil([&] { return m_friend.RequestsFor(1034).size() == 1; }));
    EXPECT_EQ(Room().EchoM2Fsing(L"f1", 12, 0, L""), 0);
    ASSERT_TRUE(WaitUntil([&] { return m_friend.RequestsFor(1040).size() == 1; }));
}

TEST_F(RoomRequests, UnlistedFriendNodeWithoutAnyFriendServerFailsThroughTheCallback) {
    ASSERT_TRUE(Ready());
    // No friend server has been chosen yet, so there is no address to fall back on. The call still
    // returns 0, and the failure arrives as an event without data.
    EXPECT_EQ(Room().M2Fsing(L"f1", 12), 0);
    auto failure = WaitForEvent(1034);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->result, kResultNetworkFailed);
    EXPECT_FALSE(failure->hadData);
}

// Port 1 is listed first and the real friend port second, both under node 9. If the first entry
// were taken, m_friend would not receive the request.
TEST_F(RoomRequests, LastListedEntryOfTheFriendNodeWins) {
    ASSERT_TRUE(Ready({{kOwnNode, "127.0.0.1", m_node.Port(), 0, 0, 0},
                       {kFriendNode, "127.0.0.1", 1, 0, 0, 0},
                       {kFriendNode, "127.0.0.1", m_friend.Port(), 0, 0, 0}}));
    EXPECT_EQ(Room().M2Fsing(L"f1", kFriendNode), 0);
    ASSERT_TRUE(WaitUntil([&] { return m_friend.RequestsFor(1034).size() == 1; }));
    SockAddr expected = m_friend.Address();
    auto chosen = Room().FriendKnsAddress();
    ASSERT_TRUE(chosen);
    // Both ports are in the byte order of the socket address, so they can be compared without
    // conversion.
    EXPECT_EQ(chosen->sin_port, expected.sin_port);
}

// The table names only the friend's node, so the own node id is not found and stays 0. A friend
// node of 0 then equals it, and the request takes the own route instead of looking for node 0 in
// the table.
TEST_F(RoomRequests, EqualNodeIdsUseTheOwnServerAlsoWhenBothAreZero) {
    ASSERT_TRUE(Ready({{kFriendNode, "127.0.0.1", m_friend.Port(), 0, 0, 0}}));
    EXPECT_EQ(Room().KnsNodeId(), 0);
    EXPECT_EQ(Room().M2Fsing(L"f1", 0), 0);
    ASSERT_TRUE(WaitUntil([&] { return m_node.RequestsFor(1034).size() == 1; }));
    EXPECT_TRUE(m_friend.RequestsFor(1034).empty());
}

TEST_F(RoomRequests, UnreachableFriendServerFailsThroughTheCallback) {
    ASSERT_TRUE(Ready());
    // The node is still listed, so finding the address succeeds and it is the connection that
    // fails. The caller sees the same result code as when no address is known.
    m_friend.Stop();
    EXPECT_EQ(Room().M2Fsing(L"f1", kFriendNode), 0);
    auto failure = WaitForEvent(1034);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->result, kResultNetworkFailed);
}

TEST_F(RoomRequests, OwnRouteWithoutALinkFailsThroughTheCallback) {
    ASSERT_TRUE(Ready());
    Room().CloseKnsLongLink();
    // The missing link is noticed only after the call has returned 0, so a caller has to watch for
    // the event.
    EXPECT_EQ(Room().GetServerTime(), 0);
    auto failure = WaitForEvent(4501);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->result, kResultNetworkFailed);
}

// Ready is not called, so the refusal of a null record must not depend on a link, a room or a node
// table.
TEST_F(RoomRequests, NullRecordsAreRefused) {
    EXPECT_EQ(Room().AndOneSongInfo(nullptr), -1);
    EXPECT_EQ(Room().StateInfoNotify(nullptr), -1);
    EXPECT_EQ(Room().JoinFriendRequest(nullptr), -1);
    EXPECT_EQ(Room().EchoJoinFriendRequest(nullptr), -1);
    EXPECT_EQ(Room().UnicastTextMsg(nullptr), -1);
    EXPECT_EQ(Room().DeleteSongFromSonglist(nullptr), -1);
    EXPECT_EQ(Room().TcpInfoTransit(nullptr), -1);
}

TEST_F(RoomRequests, FinishedRequestThreadsAreNotKept) {
    ASSERT_TRUE(Ready());
    for (int i = 0; i < 20; ++i) Room().GetServerTime();
    ASSERT_TRUE(WaitUntil([&] { return NodeBodies(4501).size() == 20; }));
    // The node can record the last request shortly before its thread has finished, so the count is
    // given time to fall to 0.
    EXPECT_TRUE(WaitUntil([&] { return Room().RequestThreadCount() == 0; }));
}

// The address in the records is remembered for the friend's server but is not the destination: the
// request itself goes to the own server.
TEST_F(RoomRequests, ShortRequestGoesToTheOwnServerAndKeepsTheFriendAddress) {
    ASSERT_TRUE(Ready());
    ICParsePacket* records = ICParsePacket::CreateInstance(false);
    records->SetNodeName("ROOT", "ITEM");
    records->SetCmd(6314);
    records->SetValue("A", "1");
    records->AddRow();
    // The friend's address stands in the second row, so reading only the first row would miss it.
    records->SetValue("FRIENDKNSIP", "127.0.0.1");
    records->SetValue("FRIENDKNSPORT", std::to_string(m_friend.Port()).c_str());
    records->AddRow();
    records->SetRowCount(2);
    EXPECT_EQ(Room().KnsShortWorkFun(records), 0);
    ICParsePacket::ReleaseInstance(records);   // the request keeps its own copy
    ASSERT_TRUE(WaitUntil([&] { return m_node.RequestsFor(6314).size() == 1; }));
    const RecordedRequest request = m_node.RequestsFor(6314)[0];
    EXPECT_NE(request.connection, m_node.RequestsFor(3)[0].connection);   // a short connection of its own
    EXPECT_NE(request.body.find("<FRIENDKNSIP>127.0.0.1</FRIENDKNSIP>"), std::string::npos);
    EXPECT_NE(request.body.find("<A>1</A>"), std::string::npos);
    auto kept = Room().ShortRequestAddress();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->sin_port, m_friend.Address().sin_port);
    // Checked after the own server has received the request, so a copy sent to the friend as well
    // would be a fault in routing.
    EXPECT_TRUE(m_friend.RequestsFor(6314).empty());
}

// The records hold no FRIENDKNSIP or FRIENDKNSPORT. The request is then not sent at all, although
// the own server could be reached, and the failure comes through the callback after a return of 0.
TEST_F(RoomRequests, ShortRequestWithoutAFriendAddressFailsThroughTheCallback) {
    ASSERT_TRUE(Ready());
    ICParsePacket* records = ICParsePacket::CreateInstance(false);
    records->SetNodeName("ROOT", "ITEM");
    records->SetCmd(6315);
    records->SetValue("A", "1");
    records->AddRow();
    EXPECT_EQ(Room().KnsShortWorkFun(records), 0);
    ICParsePacket::ReleaseInstance(records);
    auto failure = WaitForEvent(6315);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->result, kResultNetworkFailed);
    EXPECT_TRUE(m_node.RequestsFor(6315).empty());
    // Null records are different: they are refused at once with -1.
    EXPECT_EQ(Room().KnsShortWorkFun(nullptr), -1);
}
