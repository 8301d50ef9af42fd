#include "room/room_net_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/result_codes.h"
#include "karvonet/room_interface.h"
#include "support/main_service_fixture.h"
#include "support/room_service_fixture.h"
#include "support/silent_listener.h"
#include "support/wait_until.h"

using namespace testing_support;
using Clock = std::chrono::steady_clock;

namespace {

// A callback that holds one chosen event for a while, as a slow program would, and
// records everything.
std::atomic<int> g_blockEvent{-1};
std::atomic<int> g_blockMs{0};
std::atomic<bool> g_blocked{false};
std::atomic<bool> g_released{false};   // the held call has returned
std::atomic<RoomNetWork*> g_stopFromCallback{nullptr};

int HoldingCallback(void* data, int count, int event, int result) {
    const bool hold = event == g_blockEvent && !g_blocked.exchange(true);
    if (hold) std::this_thread::sleep_for(std::chrono::milliseconds(g_blockMs));
    if (event == 1041) {
        if (RoomNetWork* room = g_stopFromCallback.exchange(nullptr)) room->StopAllWork();
    }
    const int answer = CallbackRecorder::Callback(data, count, event, result);
    if (hold) g_released = true;
    return answer;
}

}  // namespace

class RoomWork : public RoomServiceTest {
protected:
    void SetUp() override {
        RoomServiceTest::SetUp();
        g_blockEvent = -1;
        g_blockMs = 0;
        g_blocked = false;
        g_released = false;
        g_stopFromCallback = nullptr;
    }
};

TEST_F(RoomWork, StopAllWorkWithAWorkerBlockedInItsCallbackReturnsAfterItsStopWait) {
    // The stop wait is shortened to 200 ms; the callback holds its worker 3 s, so a stop
    // that waited for it would show far beyond the bound (which leaves slow machines room).
    RoomTimings timings = FastRoomTimings();
    timings.threadStopWaitMs = 200;
    Room().SetTimings(timings);
    ASSERT_TRUE(LinkWithoutLogin());
    g_blockEvent = 1034;
    g_blockMs = 3000;
    Room().SetCallBackFunc(&HoldingCallback);
    EXPECT_EQ(Room().M2Fsing(L"f", 12), 0);   // no friend server: its worker reports at once
    ASSERT_TRUE(WaitUntil([] { return g_blocked.load(); }));
    for (int i = 0; i < 5; ++i) Room().GetServerTime();

    const auto start = Clock::now();
    EXPECT_EQ(Room().StopAllWork(), 0);
    const auto took = Clock::now() - start;
    EXPECT_LT(took, std::chrono::milliseconds(1500));

    // Nothing reports after it; the held callback finishes the one call it was in.
    const size_t after = Calls().Count();
    ASSERT_TRUE(WaitUntil([] { return g_released.load(); }, 10000));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto calls = Calls().Calls();
    ASSERT_LE(calls.size(), after + 1);
    if (calls.size() == after + 1) {
        EXPECT_EQ(calls.back().event, 1034);
    }
    EXPECT_EQ(CountEvents(4501), 0u);
    EXPECT_EQ(CountEvents(EVENT_KNS_LINK_LOST), 0u);
}

TEST_F(RoomWork, StopAllWorkCancelsAWorkerBlockedOnTheNetworkAtOnceAndSilently) {
    // A worker StopAllWork did not wake would hold it until its connect times out (20 s).
    RoomTimings timings = FastRoomTimings();
    timings.threadStopWaitMs = 30000;
    Room().SetTimings(timings);
    SilentListener friendServer;
    Main().AppendKnsNodes({{9, "127.0.0.1", friendServer.Port(), 0, 0, 0}});
    ASSERT_TRUE(LinkWithoutLogin());
    EXPECT_EQ(Room().M2Fsing(L"f", 9), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(Room().RequestThreadCount(), 1u);   // still connecting

    const auto start = Clock::now();
    Room().StopAllWork();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(CountEvents(1034), 0u);
    EXPECT_EQ(Room().RequestThreadCount(), 0u);
}

TEST_F(RoomWork, StopAllWorkClosesTheLinkAndEndsTheMainSession) {
    ASSERT_TRUE(LinkWithoutLogin());
    // Two confirmations of the UDP registration: the UDP link is up.
    m_node.Push(ScriptedPacket{3515, 0, "", 0});
    m_node.Push(ScriptedPacket{3515, 0, "", 0});
    ASSERT_TRUE(WaitForEvent(3515));
    ASSERT_EQ(Room().P2P().UdpSuccessFlag(), 2);
    EXPECT_EQ(Room().StopAllWork(), 0);
    EXPECT_TRUE(Main().IsClosing());
    EXPECT_EQ(Main().SessionIDText(), "");
    EXPECT_EQ(Room().P2P().UdpSuccessFlag(), 0);
    ASSERT_TRUE(WaitUntil([&] { return m_node.OpenConnectionCount() == 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(CountEvents(EVENT_KNS_LINK_LOST), 0u);
}

TEST_F(RoomWork, NoticeReportsStopOnceTheLinkIsClosedEvenMidNotice) {
    RoomTimings timings = FastRoomTimings();
    timings.threadStopWaitMs = 100;
    Room().SetTimings(timings);
    ASSERT_TRUE(LinkWithoutLogin());
    g_blockEvent = EVENT_SING_MODEL;   // the first of the three reports of 3514
    g_blockMs = 3000;
    Room().SetCallBackFunc(&HoldingCallback);
    m_node.Push(ScriptedPacket{3514, 0, ZlibCompress("<ROOT><ITEM><ID>5</ID></ITEM></ROOT>"), 0});
    ASSERT_TRUE(WaitUntil([] { return g_blocked.load(); }));
    const auto start = Clock::now();
    Room().StopAllWork();
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1500));   // the stop wait is 100 ms
    ASSERT_TRUE(WaitUntil([] { return g_released.load(); }, 10000));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));   // a report that would follow
    EXPECT_EQ(CountEvents(EVENT_SING_MODEL), 1u);
    EXPECT_EQ(CountEvents(EVENT_P2P_NET_LEVEL), 0u);
    EXPECT_EQ(CountEvents(3514), 0u);
}

TEST_F(RoomWork, P2PNoticeReportsStopOnceTheLinkIsClosedEvenMidNotice) {
    RoomTimings timings = FastRoomTimings();
    timings.threadStopWaitMs = 100;
    Room().SetTimings(timings);
    ASSERT_TRUE(LinkWithoutLogin());
    g_blockEvent = 1044;   // the first of the two reports of a notice of two rows
    g_blockMs = 600;
    Room().SetCallBackFunc(&HoldingCallback);
    m_node.Push(ScriptedPacket{1044, 0, ZlibCompress("<ROOT><ITEM><USERID>a</USERID></ITEM><ITEM/></ROOT>"), 0});
    ASSERT_TRUE(WaitUntil([] { return g_blocked.load(); }));
    Room().StopAllWork();
    ASSERT_TRUE(WaitUntil([] { return g_released.load(); }, 10000));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));   // a report that would follow
    EXPECT_EQ(CountEvents(1044), 1u);
}

TEST_F(RoomWork, ReleaseWaitsForAReaderStillInsideACallback) {
    RoomTimings timings = FastRoomTimings();
    timings.threadStopWaitMs = 50;
    Room().SetTimings(timings);
    ASSERT_TRUE(LinkWithoutLogin());
    g_blockEvent = 1041;
    g_blockMs = 400;
    Room().SetCallBackFunc(&HoldingCallback);
    m_node.Push(ScriptedPacket{1041, 0, ZlibCompress("<ROOT><ITEM><ROOMID>R</ROOMID></ITEM></ROOT>"), 0});
    ASSERT_TRUE(WaitUntil([] { return g_blocked.load(); }));
    m_room.reset();   // the reader's link and the client stay until the callback returned
    EXPECT_TRUE(g_released);
}

TEST_F(RoomWork, StopAllWorkFromInsideANoticeCallbackDoesNotHang) {
    ASSERT_TRUE(LinkWithoutLogin());
    Room().SetCallBackFunc(&HoldingCallback);
    g_stopFromCallback = &Room();
    m_node.Push(ScriptedPacket{1041, 0, ZlibCompress("<ROOT><ITEM><ROOMID>R</ROOMID></ITEM></ROOT>"), 0});
    ASSERT_TRUE(WaitForEvent(1041));
    ASSERT_TRUE(WaitUntil([&] { return m_node.OpenConnectionCount() == 0; }));
    EXPECT_TRUE(Main().IsClosing());
}

TEST_F(RoomWork, FactoryMakesOneSharedObjectWithTheMainObjectAsOwner) {
    CRoomInterface* first = CRoomInterface::CreateInstance(&Main());
    CRoomInterface* second = CRoomInterface::CreateInstance(&Main());
    EXPECT_EQ(first, second);
    EXPECT_EQ(static_cast<RoomNetWork*>(first)->Owner(), &Main());
    EXPECT_EQ(CRoomInterface::ReleaseInstance(), 1);
    EXPECT_EQ(CRoomInterface::ReleaseInstance(), 0);
}

TEST_F(RoomWork, SessionTextOfP2PSetUpIsASettingWithItsDefault) {
    EXPECT_EQ(Room().P2PSessionText(), "S'cFS.7");
    Room().SetP2PSessionText("other");
    EXPECT_EQ(Room().P2PSessionText(), "other");
}

TEST_F(RoomWork, LinkAsyncRunsOnARequestThreadWithTheGivenStates) {
    m_node.Script(3, ScriptedAnswer::Packet(0));
    Main().SetSessionInfo("S-1", L"u1");
    Main().SetServerAddress(ServerKind::KNS, m_node.Address());
    EXPECT_EQ(Room().CreateKnsLongLinkAsync(4, 6), 0);
    ASSERT_TRUE(WaitForEvent(3));
    ASSERT_TRUE(WaitUntil([&] { return !NodeBodies(5).empty(); }));
    EXPECT_EQ(NodeBodies(5)[0],
              XmlBody("<SESSIONID>S-1</SESSIONID><USERID>u1</USERID><ACTTYPE>4</ACTTYPE><STATETYPE>6</STATETYPE>"));
}
