/*
 * Drives the room service's long link against a scripted node and checks what reaches the caller
 * as events. A test makes the link, with or without a login, lets the node push packets or drop
 * the connection, then waits for the event that must follow. Events arrive asynchronously, so a
 * check that something did not happen comes after a short sleep or after a later event that proves
 * the reader got that far. Timings are set before the link is made.
 */
#include "room/room_link.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/packet.h"
#include "core/result_codes.h"
#include "room/room_notices.h"
#include "support/main_service_fixture.h"
#include "support/room_service_fixture.h"
#include "support/wait_until.h"

using namespace testing_support;

namespace {

using RoomLink = RoomServiceTest;

// The body is zlib-compressed because the receiving side inflates a notice before it reads the
// XML.
ScriptedPacket Notice(uint16_t command, const std::string& xml, int16_t result = 0) {
    return ScriptedPacket{command, result, ZlibCompress(xml), 0};
}

const char* kRoomIdXml = "<ROOT><ITEM><ROOMID>R-1</ROOMID></ITEM></ROOT>";

}  // namespace

TEST_F(RoomLink, ThatBreaksReportsLinkLostOnce) {
    ScriptLogin();
    ASSERT_TRUE(LogInAs(L"6"));
    m_node.DropConnections();
    auto lost = WaitForEvent(EVENT_KNS_LINK_LOST);
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->result, kResultNetworkFailed);
    EXPECT_FALSE(lost->hadData);
    // Leaves time for a second event to turn up; counting straight after the first would miss a
    // late duplicate.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(CountEvents(EVENT_KNS_LINK_LOST), 1u);
    // The login state stays; the caller logs out and in again.
    EXPECT_EQ(Room().LoginStateValue(), LOGIN_STATE_ONLINE);
}

TEST_F(RoomLink, IdleLinkSendsAKeepAliveAndReadsOn) {
    ScriptLogin();
    RoomTimings timings = FastRoomTimings();
    timings.linkIdleMs = 100;
    Room().SetTimings(timings);
    m_node.Script(1018, ScriptedAnswer::Packet(0));
    ASSERT_TRUE(LogInAs(L"6"));
    ASSERT_TRUE(WaitUntil([&] { return !m_node.RequestsFor(1018).empty(); }));
    const RecordedRequest keepAlive = m_node.RequestsFor(1018)[0];
    // Bytes two and three are the command, low byte first: fa 03 is 0x03fa, which is 1018. The
    // length 9 must be given, since the string would otherwise end at the first zero byte.
    EXPECT_EQ(keepAlive.headerBytes, std::string("\x02\xfa\x03\x00\x00\x00\x00\x00\x00", 9));
    EXPECT_EQ(keepAlive.connection, m_node.RequestsFor(3)[0].connection);   // on the long link
    auto answer = WaitForEvent(1018);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->result, 0);

    // A notice pushed after the keep-alive was answered shows that the reader is still running and
    // the link still in use.
    m_node.Push(Notice(1041, kRoomIdXml));
    ASSERT_TRUE(WaitForEvent(1041));
    EXPECT_EQ(Room().RoomId(), L"R-1");
    EXPECT_EQ(CountEvents(EVENT_KNS_LINK_LOST), 0u);
}

TEST_F(RoomLink, PushWithABodyReachesItsHandlerWithResultZero) {
    ASSERT_TRUE(LinkWithoutLogin());
    m_node.Push(Notice(1041, kRoomIdXml, -9));
    auto call = WaitForEvent(1041);
    ASSERT_TRUE(call);
    // The node sent -9, but for a push with a readable body the handler gets 0 instead of the
    // packet's own result.
    EXPECT_EQ(call->result, 0);
}

TEST_F(RoomLink, UnknownCommandIsDroppedAndTheLinkGoesOn) {
    ASSERT_TRUE(LinkWithoutLogin());
    m_node.Push(Notice(9999, kRoomIdXml));
    m_node.Push(Notice(1041, kRoomIdXml));
    // Both packets travel over one link in order, so once 1041 has arrived, 9999 has already been
    // passed over and its count is final.
    ASSERT_TRUE(WaitForEvent(1041));
    EXPECT_EQ(CountEvents(9999), 0u);
}

TEST_F(RoomLink, PacketCutShortIsNotDispatchedAndEndsTheLink) {
    RoomTimings timings = FastRoomTimings();
    timings.linkIdleMs = 100;
    Room().SetTimings(timings);
    ASSERT_TRUE(LinkWithoutLogin());
    ScriptedPacket cut = Notice(1041, kRoomIdXml);
    // The packet announces five bytes more than are sent, so the reader waits inside the body
    // until the 100 ms run out.
    cut.announcedExtra = 5;
    m_node.Push(cut);
    ASSERT_TRUE(WaitForEvent(EVENT_KNS_LINK_LOST));
    EXPECT_EQ(CountEvents(1041), 0u);
    // A time-out inside a packet is no idle link: no keep-alive goes out.
    EXPECT_TRUE(m_node.RequestsFor(1018).empty());
}

TEST_F(RoomLink, BodyLengthOverTheCapIsRefusedBeforeItIsRead) {
    ASSERT_TRUE(LinkWithoutLogin());
    ScriptedPacket huge = Notice(1041, kRoomIdXml);
    // The announced length is the cap plus the real body size, so it is over the limit although
    // few bytes are sent.
    huge.announcedExtra = static_cast<int64_t>(kRoomPushBodyCap);
    m_node.Push(huge);
    ASSERT_TRUE(WaitForEvent(EVENT_KNS_LINK_LOST));
    EXPECT_EQ(CountEvents(1041), 0u);
}

TEST_F(RoomLink, NoticeThatInflatesOverTheCapIsABadBody) {
    ASSERT_TRUE(LinkWithoutLogin());
    std::string xml = "<ROOT><ITEM><ROOMID>";
    // A long run of one letter compresses to very little, so the packet itself stays small and
    // only the inflated text passes the cap. Unlike an oversized announced length, this still
    // reaches the handler, with an error result and the room id left empty.
    xml.append(kRoomNoticeInflateCap, 'a');
    xml += "</ROOMID></ITEM></ROOT>";
    m_node.Push(Notice(1041, xml));
    auto call = WaitForEvent(1041);
    ASSERT_TRUE(call);
    EXPECT_EQ(call->result, kResultBadReplyBody);
    EXPECT_EQ(Room().RoomId(), L"");
}

TEST_F(RoomLink, PushedXmlWithADocumentTypeIsReadAsHavingNoRows) {
    ASSERT_TRUE(LinkWithoutLogin());
    // Neither the inner entity x nor the external entity e may be expanded: the room id must stay
    // empty rather than become XX or the content of a file.
    m_node.Push(Notice(1041,
                       "<!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/hostname\"><!ENTITY x \"XX\">]>"
                       "<ROOT><ITEM><ROOMID>&x;&e;</ROOMID></ITEM></ROOT>"));
    auto call = WaitForEvent(1041);
    ASSERT_TRUE(call);
    EXPECT_EQ(call->result, kResultNoRows);
    EXPECT_EQ(Room().RoomId(), L"");
}

TEST_F(RoomLink, PacketsWrittenByManyThreadsArriveWhole) {
    ASSERT_TRUE(LinkWithoutLogin());
    constexpr int kThreads = 8;
    constexpr int kPerThread = 25;
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t) {
        senders.emplace_back([this, t] {
            // Each thread sends 20000 copies of its own letter followed by the loop index, so
            // bytes mixed in from another thread would show. In total 8 * 25 = 200 packets are
            // expected.
            for (int i = 0; i < kPerThread; ++i)
                Room().JoinBlack(std::wstring(20000, static_cast<wchar_t>(L'a' + t)) + std::to_wstring(i));
        });
    }
    for (std::thread& sender : senders) sender.join();
    ASSERT_TRUE(WaitUntil([&] { return NodeBodies(3508).size() == kThreads * kPerThread; }));
    for (const std::string& body : NodeBodies(3508)) {
        // 13 is the length of the tag, so start is the first letter of the id. If the tag is
        // missing, npos + 13 wraps round to 12, which is why the next check compares with that
        // same sum.
        const size_t start = body.find("<BLACKUSERID>") + 13;
        ASSERT_NE(start, std::string::npos + 13);
        const char letter = body[start];
        // The first differing character must be the index digit right after the 20000 letters; a
        // foreign letter would end the run sooner.
        EXPECT_EQ(body.find_first_not_of(letter, start), start + 20000) << "a packet was torn";
    }
    EXPECT_EQ(CountEvents(3508), 0u);
}

TEST_F(RoomLink, CreatingItAgainOnAConnectedLinkOnlyRegistersAgain) {
    ASSERT_TRUE(LinkWithoutLogin());
    EXPECT_EQ(WaitForEvent(EVENT_KNS_LINK_READY)->result, 0);
    EXPECT_EQ(Room().CreateKnsLongLink(), 0);
    ASSERT_TRUE(WaitForEvent(3, 20000, 1));
    // Two registrations over a single connection show that the second call reused the link.
    EXPECT_EQ(m_node.ConnectionCount(), 1);
    EXPECT_EQ(NodeBodies(3).size(), 2u);
    EXPECT_EQ(NodeBodies(3)[1], XmlBody("<SESSIONID>S-1</SESSIONID><DEVTYPE>0</DEVTYPE>"));
}

TEST_F(RoomLink, WithoutAnOwnerAddressNothingIsTried) {
    Main().SetServerAddress(ServerKind::KNS, std::nullopt);
    EXPECT_EQ(Room().CreateKnsLongLink(), -1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(Calls().Count(), 0u);
}

TEST_F(RoomLink, DeviceType6WithACancelMakesTheLinkButNoReaderOrEvent) {
    m_node.Script(3, ScriptedAnswer::Packet(0));
    MainNetWork& main = Main();
    main.StoreLoginCheck(L"member", L"6", L"0", L"secret", L"n");
    main.SetSessionInfo("S-1", L"u1");
    main.SetServerAddress(ServerKind::KNS, m_node.Address());
    // The cancel has to come before the link is made, as the test is about a link created while it
    // is in force.
    Room().CancelLogIn();
    EXPECT_EQ(Room().CreateKnsLongLink(), 0);
    // Waiting for the registration first makes the sleep count from the moment the answer could be
    // read.
    ASSERT_TRUE(m_node.WaitForRequests(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(NodeBodies(3).size(), 1u);   // registered
    EXPECT_EQ(Calls().Count(), 0u);        // but nothing read the answer and no 6309 came
}

TEST_F(RoomLink, ClosingItEndsTheLinkWithoutLinkLost) {
    ASSERT_TRUE(LinkWithoutLogin());
    EXPECT_EQ(Room().CloseKnsLongLink(), 0);
    ASSERT_TRUE(WaitUntil([&] { return m_node.OpenConnectionCount() == 0; }));
    // Pushed only once the node sees no open connection, so it must not reach a handler.
    m_node.Push(Notice(1041, kRoomIdXml));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(CountEvents(EVENT_KNS_LINK_LOST), 0u);
    EXPECT_EQ(CountEvents(1041), 0u);
}

TEST_F(RoomLink, GetKnsAddrGivesTheLinkedServer) {
    // Filled with other values to show that, without a link, the call still returns 0 and
    // overwrites both with empty and 0.
    std::string ip = "x";
    uint16_t port = 7;
    EXPECT_EQ(Room().GetKnsAddr(&ip, &port), 0);
    EXPECT_EQ(ip, "");
    EXPECT_EQ(port, 0);
    ASSERT_TRUE(LinkWithoutLogin());
    Room().GetKnsAddr(&ip, &port);
    EXPECT_EQ(ip, "127.0.0.1");
    EXPECT_EQ(port, m_node.Port());
}
