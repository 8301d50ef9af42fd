/*
 * Tests the peer-to-peer part of a room client against scripted servers and UDP peers on the local
 * machine. Ready brings up the link and the room first; the tests then call the client and read
 * what a server received, or push a packet from the node and read the recorded event. Events
 * arrive asynchronously, so the tests wait on counts or conditions before they look at a result.
 * The last two tests exchange real datagrams and check that stopping the client ends its waiting
 * work.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "core/result_codes.h"
#include "core/text_convert.h"
#include "karvonet/p2p_records.h"
#include "room/p2p_datagram.h"
#include "support/main_service_fixture.h"
#include "support/p2p_test_peer.h"
#include "support/room_service_fixture.h"
#include "support/silent_listener.h"
#include "support/wait_until.h"

using namespace testing_support;
using Clock = std::chrono::steady_clock;

namespace {

// The same number goes to SetP2PRecvCallBack and to FrameCollector::For, which is how the test
// finds the frames of its own callback.
constexpr int kAudioUserData = 5;

// What the P2P events hand over, written as text inside the callback.
std::any DescribeP2PCall(void* data, int, int event, int) {
    // This must come before the switch, whose cases dereference the pointer. "null" also stays
    // distinct from an empty list, which would give an empty string.
    if (!data) return std::string("null");
    switch (event) {
        // These three events share one record type, so one cast serves them. Casting to the wrong
        // type here would be undefined behaviour, so an event belongs in this group only if it
        // hands over a vector of P2PRequestItem.
        case 1042:
        case 3501:
        case 3502: {
            std::string out;
            for (const P2PRequestItem& r : *static_cast<std::vector<P2PRequestItem>*>(data))
                out += "[" + N(r.OPTTYPE) + "|" + U(r.MYID) + "|" + U(r.MYNICKNAME) + "|" + N(r.MYNODEID) + "]";
            return out;
        }
        case 1043: {
            std::string out;
            for (const EchoP2PItem& r : *static_cast<std::vector<EchoP2PItem>*>(data))
                out += "[" + N(r.OPTTYPE) + "|" + U(r.USERID) + "|" + U(r.MYNICKNAME) + "|" + N(r.MYNODEID) + "|" +
                       N(r.ISSUCCESS) + "]";
            return out;
        }
        case 1044: {
            const auto& r = *static_cast<IpPortNotifyItem*>(data);
            return U(r.USERID) + "|" + r.WANIP + ":" + N(r.WANAUDIOPORT) + "|" + r.MYWANIP;
        }
        case 3511: return U(*static_cast<std::wstring*>(data));
        case 50000: return N(*static_cast<int*>(data));
        default: return std::string("?");
    }
}

}  // namespace

// Adds a second server to the room fixture, so that a test can tell from the receiving server
// which route a request took.
class RoomP2P : public RoomServiceTest {
protected:
    // The long link with own node 7 (the node) and friend node 9 (the friend's server at
    // friendPort), and the current room R-1.
    bool Ready(uint16_t friendPort = 0) {
        // A friendPort of 0 means m_friend; another value puts a different listener behind node 9,
        // as the stop test does with one that stays silent.
        Main().AppendKnsNodes({{kOwnNode, "127.0.0.1", m_node.Port(), 0, 0, 0},
                               {kFriendNode, "127.0.0.1", friendPort ? friendPort : m_friend.Port(), 0, 0, 0}});
        if (!LinkWithoutLogin()) return false;
        // The room id comes from the node as a compressed push, and waiting for its event ensures
        // that later requests can carry R-1.
        m_node.Push(ScriptedPacket{1041, 0, ZlibCompress("<ROOT><ITEM><ROOMID>R-1</ROOMID></ITEM></ROOT>"), 0});
        if (!WaitForEvent(1041)) return false;
        // Installed after the setup events, because the decoder has no case for 1041 and would
        // record it as "?".
        Calls().SetDecoder(&DescribeP2PCall);
        return true;
    }

    std::optional<RecordedCall> PushAndWait(uint16_t command, const std::string& xml, int16_t result = 0) {
        // Counted before the push: the event could otherwise arrive before the count and be
        // missed. It also keeps an earlier event with the same command from satisfying the wait,
        // which matters where a test pushes 1042 or 3502 more than once.
        const size_t before = CountEvents(command);
        // Empty xml sends a packet with no body at all, not a compressed empty text.
        m_node.Push(ScriptedPacket{command, result, xml.empty() ? std::string() : ZlibCompress(xml), 0});
        return WaitForEvent(command, 20000, before);
    }

    StandInServer m_friend;
};

namespace {

std::string Items(const std::string& items) { return "<ROOT>" + items + "</ROOT>"; }

}  // namespace

TEST_F(RoomP2P, RequestSlotsSendTheirBodiesByTheRouteOfTheFriendsNode) {
    ASSERT_TRUE(Ready());
    // Remembers the connection that carried request 3, so that requests for the own node can be
    // shown to reuse the link.
    const int linkConnection = m_node.RequestsFor(3)[0].connection;
    struct Case {
        const char* name;
        std::function<int(RoomNetWork&)> call;
        uint16_t command;
        std::string fields;
        // True when the request should reach m_node over the existing link, false when it should
        // reach m_friend.
        bool own;
    };
    const std::string s = "<SESSIONID>S-1</SESSIONID>";
    const std::string names = "<FRIENDID>f1</FRIENDID><MYNICKNAME>me</MYNICKNAME><FNICKNAME>him</FNICKNAME>";
    // The node argument picks the route: kOwnNode leads to m_node, kFriendNode to m_friend. For
    // EchoP2PRequest it does nothing visible in the body, which holds no node ids, so the
    // receiving server is the sole evidence for it.
    const Case cases[] = {
        // Without a UDP link the request waits its short rounds, then goes all the same.
        {"P2PRequest, own node", [](RoomNetWork& r) { return r.P2PRequest(L"me", L"f1", L"him", kOwnNode, 2); },
         1042, s + "<OPTTYPE>2</OPTTYPE><MYID>u1</MYID>" + names + "<MYNODEID>7</MYNODEID><FRIENDNODEID>7</FRIENDNODEID>",
         true},
        {"P2PRequest, friend's node",
         [](RoomNetWork& r) { return r.P2PRequest(L"me", L"f1", L"him", kFriendNode, 1); }, 1042,
         s + "<OPTTYPE>1</OPTTYPE><MYID>u1</MYID>" + names + "<MYNODEID>7</MYNODEID><FRIENDNODEID>9</FRIENDNODEID>",
         false},
        {"EchoP2PRequest", [](RoomNetWork& r) { return r.EchoP2PRequest(L"me", L"f1", L"him", kFriendNode, 3, 0); },
         1043, s + "<OPTTYPE>3</OPTTYPE><USERID>u1</USERID>" + names + "<ISSUCCESS>0</ISSUCCESS>", false},
        {"CancelP2PRequest", [](RoomNetWork& r) { return r.CancelP2PRequest(L"me", L"f1", L"him", kOwnNode, 4); },
         3501, s + "<OPTTYPE>4</OPTTYPE><MYID>u1</MYID>" + names + "<MYNODEID>7</MYNODEID><FRIENDNODEID>7</FRIENDNODEID>",
         true},
        {"FinishP2PNotify", [](RoomNetWork& r) { return r.FinishP2PNotify(L"me", L"f1", L"him", kFriendNode, 5); },
         3502, s + "<OPTTYPE>5</OPTTYPE><MYID>u1</MYID>" + names + "<MYNODEID>7</MYNODEID><FRIENDNODEID>9</FRIENDNODEID>",
         false},
        // No ready flag within its rounds: the sing model is 2.
        {"IntelSongReadyNotifyPeer", [](RoomNetWork& r) { return r.IntelSongReadyNotifyPeer(6); }, 3513,
         s + "<ROOMID>R-1</ROOMID><ID>6</ID><SINGMODEL>2</SINGMODEL>", true},
        {"PeerToPeerTimeRequest", [](RoomNetWork& r) { return r.PeerToPeerTimeRequest(); }, 3511,
         s + "<ROOMID>R-1</ROOMID>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StandInServer& server = c.own ? m_node : m_friend;
        const size_t before = server.RequestsFor(c.command).size();
        EXPECT_EQ(c.call(Room()), 0);
        // The call returns 0 before the request has necessarily arrived, so the test waits for
        // exactly one more request; back() below relies on it.
        ASSERT_TRUE(WaitUntil([&] { return server.RequestsFor(c.command).size() == before + 1; }));
        const RecordedRequest request = server.RequestsFor(c.command).back();
        EXPECT_EQ(request.body, XmlBody(c.fields));
        if (c.own) {
            EXPECT_EQ(request.connection, linkConnection);
        }
    }
    // Leaves a late failure event a moment to appear before the total is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(Calls().Count(), 3u);   // the link event, the registration, the room id: no failure
}

TEST_F(RoomP2P, PushedP2PNoticesReachTheSessionAndTheCallerWithTheirRecords) {
    ASSERT_TRUE(Ready());
    struct Case {
        const char* name;
        uint16_t command;
        std::string xml;
        int16_t headerResult;
        int result;
        std::string data;
    };
    const std::string request = "<OPTTYPE>2</OPTTYPE><MYID>f1</MYID><MYNICKNAME>他</MYNICKNAME><MYNODEID>9</MYNODEID>";
    // Fields left out of an item become 0 or empty text: the second item of the first case holds
    // just MYID f2 and reads "[0|f2||0]". A header result of -5 without a body is passed on as it
    // is, while a header result of 0 without rows turns into kResultNoRows.
    const Case cases[] = {
        {"P2P request", 1042, Items("<ITEM>" + request + "</ITEM><ITEM><MYID>f2</MYID></ITEM>"), 0, 0,
         "[2|f1|他|9][0|f2||0]"},
        {"withdrawn", 3501, Items("<ITEM>" + request + "</ITEM>"), 0, 0, "[2|f1|他|9]"},
        {"finished", 3502, Items("<ITEM>" + request + "</ITEM>"), 0, 0, "[2|f1|他|9]"},
        {"answer", 1043,
         Items("<ITEM><OPTTYPE>1</OPTTYPE><USERID>f1</USERID><MYNICKNAME>n</MYNICKNAME><MYNODEID>9</MYNODEID>"
               "<ISSUCCESS>1</ISSUCCESS></ITEM>"),
         0, 0, "[1|f1|n|9|1]"},
        {"finished with a code", 3502, "", -5, -5, "null"},
        {"no item", 1042, "<ROOT/>", 0, kResultNoRows, "null"},
        // The session reads pushes by the link's rules: a declared document type gives no rows.
        {"document type", 1042,
         "<!DOCTYPE ROOT [<!ENTITY e \"x\">]><ROOT><ITEM><MYID>&e;</MYID></ITEM></ROOT>", 0, kResultNoRows, "null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto call = PushAndWait(c.command, c.xml, c.headerResult);
        ASSERT_TRUE(call);
        EXPECT_EQ(call->result, c.result);
        EXPECT_EQ(std::any_cast<std::string>(call->data), c.data);
    }

    // The peer's addresses: reported, and the UDP link counts as up.
    auto addresses = PushAndWait(1044, Items("<ITEM><USERID>f1</USERID><WANIP>1.2.3.4</WANIP>"
                                             "<WANAUDIOPORT>25801</WANAUDIOPORT><MYWANIP>5.6.7.8</MYWANIP></ITEM>"));
    ASSERT_TRUE(addresses);
    EXPECT_EQ(std::any_cast<std::string>(addresses->data), "f1|1.2.3.4:25801|5.6.7.8");
    // The flag is changed by the 1044 push alone here; no datagram has been exchanged in this
    // test.
    EXPECT_EQ(Room().P2P().UdpSuccessFlag(), 2);
    auto udp = PushAndWait(3515, "");
    ASSERT_TRUE(udp);
    EXPECT_EQ(udp->result, 0);
    // The decoder writes "null" for a missing record, so hadData is checked to show that the event
    // came without one.
    EXPECT_FALSE(udp->hadData);
}

TEST_F(RoomP2P, TimeRequestOfThePeerIsAnsweredOnTheLinkForItsRoom) {
    ASSERT_TRUE(Ready());
    // With two items the last one counts: R-9 is reported and answered, neither R-8 nor the
    // current room R-1.
    auto call = PushAndWait(3511, Items("<ITEM><ROOMID>R-8</ROOMID></ITEM><ITEM><ROOMID>R-9</ROOMID></ITEM>"));
    ASSERT_TRUE(call);
    EXPECT_EQ(std::any_cast<std::string>(call->data), "R-9");
    // The answer travels separately from the event, so it may not be there yet; indexing the list
    // before it arrives would be out of range.
    ASSERT_TRUE(WaitUntil([&] { return !NodeBodies(3512).empty(); }));
    EXPECT_EQ(NodeBodies(3512)[0], XmlBody("<SESSIONID>S-1</SESSIONID><ROOMID>R-9</ROOMID>"));
}

TEST_F(RoomP2P, FramesGoOutThroughTheSendFunctionAndComeBackToTheReceiveCallback) {
    ASSERT_TRUE(Ready());
    UdpTestPeer peer;
    EXPECT_NE(Room().SetP2PRecvCallBack(&FrameCollector::Callback, kP2PChannelAudio, kAudioUserData),
              kP2PChannelAudio);
    Room().SetP2PSessionText("first party");
    IpPortNotifyItem item;
    // Both the WAN and LAN addresses, and both audio ports below, lead to the test peer, so the
    // frames reach it whichever pair the client picks.
    item.WANIP = item.LANIP = item.MYWANIP = item.MYLANIP = "127.0.0.1";
    item.WANAUDIOPORT = item.LANAUDIO = peer.Port();
    ASSERT_EQ(Room().StartP2PAsFirst("127.0.0.1", m_node.Port(), &item), 0);
    EXPECT_EQ(Room().SessionId(), "first party");
    uint16_t knsPort = 0;
    Room().GetKnsAddr(nullptr, &knsPort);
    EXPECT_EQ(knsPort, m_node.Port());

    P2PSendFunc send = Room().GetP2PSendFunc();
    ASSERT_NE(send, nullptr);
    const std::string sound = FrameBytes(320, 3);
    // The send function receives its client as the last argument. The second call uses kind 402
    // and a null client; a datagram from it would break the count of two below.
    send(sound.data(), static_cast<int>(sound.size()), 401, 0, kP2PChannelAudio, &Room());
    send(sound.data(), static_cast<int>(sound.size()), 402, 0, kP2PChannelAudio, nullptr);   // no client: nothing

    // A ping leads the first audio frame; the frame follows whole.
    std::vector<std::string> datagrams = peer.ReceiveUntilQuiet(150);
    ASSERT_EQ(datagrams.size(), 2u);
    const P2P_PACKET_HEADER_T ping = ReadP2PHeader(reinterpret_cast<const uint8_t*>(datagrams[0].data()));
    EXPECT_EQ(ping.kind, kP2PKindPing);
    const P2P_PACKET_HEADER_T frame = ReadP2PHeader(reinterpret_cast<const uint8_t*>(datagrams[1].data()));
    EXPECT_EQ(frame.kind, 401);
    // Behind the header the payload must be the 320 bytes unchanged.
    EXPECT_EQ(datagrams[1].substr(kP2PHeaderBytes), sound);
    auto level = WaitForEvent(EVENT_P2P_NET_LEVEL);
    ASSERT_TRUE(level);
    EXPECT_EQ(level->count, 4);
    EXPECT_EQ(std::any_cast<std::string>(level->data), "0");   // nothing measured yet

    const std::string answer = FrameBytes(900, 4);
    // The 900-byte frame is cut into datagrams and sent to the client's own audio port. The
    // callback must deliver it as one frame with the same bytes and kind 403.
    for (const std::string& datagram : FrameDatagrams(answer, 7, 403))
        peer.SendTo(Room().P2P().Audio().LocalPort(), datagram);
    ASSERT_TRUE(FrameCollector::For(kAudioUserData).WaitFor(1));
    EXPECT_EQ(FrameCollector::For(kAudioUserData).Frames()[0].bytes, answer);
    EXPECT_EQ(FrameCollector::For(kAudioUserData).Frames()[0].kind, 403);
}

TEST_F(RoomP2P, StopAllWorkEndsEveryP2PThreadAtOnceAndNothingReportsAfter) {
    // A thread that StopAllWork does not wake holds it 20 s or more: far beyond the bound
    // below, which leaves a wide margin for slow machines.
    m_p2pSettings.udpSuccessPauseMs = 5000;   // a P2P request would wait 100 s for the UDP link
    m_p2pSettings.readyPauseMs = 5000;        // the song-ready request 50 s for the ready flag
    m_p2pSettings.sendOnPauseMs = 5000;       // and SetSendOrNot(1) 20 s
    // A short interval makes silence meaningful: at 40 ms, about seven registrations would fall
    // into the 300 ms listened to after the stop.
    m_p2pSettings.channel.registrationIntervalMs = 40;
    m_p2pSettings.threadStopWaitMs = 30000;   // long enough to tell a woken thread from a waited-out one
    SilentListener hangingFriend;
    ASSERT_TRUE(Ready(hangingFriend.Port()));

    UdpTestPeer kns;
    uint16_t knsPort = kns.Port();
    ASSERT_EQ(Room().P2PHeartBeat("127.0.0.1", &knsPort, L"S-1"), 0);
    // A first registration proves that the heartbeat is running before it is stopped.
    ASSERT_TRUE(kns.Receive(2000));
    EXPECT_EQ(Room().P2PRequest(L"me", L"f1", L"him", kOwnNode, 1), 0);
    EXPECT_EQ(Room().IntelSongReadyNotifyPeer(3), 0);
    // A send to a friend's server that never takes the connection: blocked on the network.
    EXPECT_EQ(Room().FinishP2PNotify(L"me", L"f1", L"him", kFriendNode, 1), 0);
    // SetSendOrNot(1) blocks its caller while it waits, so it needs a thread of its own; otherwise
    // StopAllWork could not be called during that wait.
    std::thread sendOn([&] { Room().SetSendOrNot(1); });
    // Gives the started work time to enter its waits, so that the stop has something to wake.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    const auto start = Clock::now();
    EXPECT_EQ(Room().StopAllWork(), 0);
    // Joined before the time is taken, so the bound covers the return of SetSendOrNot as well as
    // StopAllWork.
    sendOn.join();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));

    const size_t calls = Calls().Count();
    // Drains datagrams sent before the stop, which would otherwise be mistaken for new ones in the
    // next check.
    kns.ReceiveUntilQuiet(60);   // what was on its way
    EXPECT_TRUE(kns.ReceiveUntilQuiet(300).empty());
    EXPECT_EQ(Calls().Count(), calls);
    // The blocked send must end without reporting its failure, and the two woken requests below
    // must give up instead of sending after their wait is cut short.
    EXPECT_EQ(CountEvents(3502), 0u);
    EXPECT_TRUE(m_node.RequestsFor(1042).empty());
    EXPECT_TRUE(m_node.RequestsFor(3513).empty());
    // After the stop both channels report port 0 and the ready flag is back at 0.
    EXPECT_EQ(Room().P2P().Video().LocalPort(), 0);
    EXPECT_EQ(Room().P2P().Audio().LocalPort(), 0);
    EXPECT_EQ(Room().P2P().ReadyFlag(), 0);
}
