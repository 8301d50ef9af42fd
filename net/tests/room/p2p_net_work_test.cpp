/*
 * Drives P2P channels over real loopback sockets and also by handing datagrams straight to the
 * receiver. Outgoing frames are cut into fragments of 560 bytes, and the receiver rebuilds them,
 * drops duplicates and misfits, and delivers through a callback whose user data selects a
 * FrameCollector. Other tests follow the send address and its state, pings and the levels made
 * from their delay, the repeated UDP registration, and a reset while threads are sending. A
 * channel needs its receive callback before StartRecv, and its socket before a test can use
 * LocalPort().
 */
#include "room/p2p_net_work.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "core/packet.h"
#include "core/reply_items.h"
#include "room/p2p_datagram.h"
#include "support/p2p_test_peer.h"

using testing_support::DeliveredFrame;
using testing_support::FrameBytes;
using testing_support::FrameCollector;
using testing_support::FrameDatagrams;
using testing_support::FrameHeader;
using testing_support::MakeDatagram;
using testing_support::UdpTestPeer;

namespace {

constexpr uint16_t kVideoKind = 300;

SockAddr Loopback(uint16_t port) { return MakeSockAddr("127.0.0.1", port); }

// Gives a channel a peer on 127.0.0.1 (the same public IP, so the LAN address is used).
void PointAt(P2PNetWork& channel, uint16_t peerPort) {
    // LocalPort() is read here and is 0 until the channel has a socket, so open the channel first.
    channel.SetPeerAddress(Loopback(peerPort), Loopback(peerPort), Loopback(channel.LocalPort()),
                           Loopback(channel.LocalPort()));
}

// A channel with a socket but no receive thread, so a test can feed it datagrams itself.
std::unique_ptr<P2PNetWork> ChannelWithSocket(int userData, P2PChannelSettings settings = {}) {
    // Port 0 has the system choose, which keeps tests from competing for a fixed port.
    settings.videoPort = 0;
    auto channel = std::make_unique<P2PNetWork>(kP2PChannelVideo, kP2PVideoQueueLimit, nullptr, settings);
    channel->SetRecvCallBack(&FrameCollector::Callback, userData);
    // Starting the registration is what opens the socket here.
    channel->StartUdpRegister(kCmdUdpRegisterVideo, L"S");
    return channel;
}

// Feeds one datagram to the receiver as the dispatch thread would.
void Feed(P2PNetWork& channel, const std::string& datagram, const SockAddr& from = Loopback(9)) {
    std::vector<uint8_t> buffer(datagram.begin(), datagram.end());
    // The receiver is told both the datagram's size and the buffer's capacity, so the buffer is
    // grown to the full capacity to make the second number true.
    buffer.resize(CMessageDequeue::kBufferBytes);
    channel.ProcessDatagram(buffer.data(), static_cast<int>(datagram.size()), CMessageDequeue::kBufferBytes, from);
}

void FeedFrame(P2PNetWork& channel, const std::string& frame, uint32_t sequence) {
    for (const std::string& datagram : FrameDatagrams(frame, sequence, kVideoKind)) Feed(channel, datagram);
}

std::vector<std::string> Bytes(const std::vector<DeliveredFrame>& frames) {
    std::vector<std::string> bytes;
    for (const DeliveredFrame& frame : frames) bytes.push_back(frame.bytes);
    return bytes;
}

std::string PingPayload(uint64_t clock) {
    std::string payload(kP2PPingPayloadBytes, '\0');
    // Puts the clock at bytes 12 to 19, low byte first, and leaves the rest zero: 12345 is 0x3039,
    // so byte 12 is 0x39 and byte 13 is 0x30.
    for (int i = 0; i < 8; ++i) payload[12 + i] = static_cast<char>(clock >> (8 * i));
    return payload;
}

}  // namespace

TEST(P2PChannel, ExchangesFramesOfEverySizeBetweenTwoChannelsOnLoopback) {
    P2PNetWork a(kP2PChannelVideo, kP2PVideoQueueLimit, nullptr);
    P2PNetWork b(kP2PChannelVideo, kP2PVideoQueueLimit, nullptr);
    a.SetRecvCallBack(&FrameCollector::Callback, 1);
    b.SetRecvCallBack(&FrameCollector::Callback, 2);
    ASSERT_EQ(a.StartRecv(0), 0);
    ASSERT_EQ(b.StartRecv(0), 0);
    // Each side needs the other's bound port, hence the addresses are exchanged only after both
    // have started.
    PointAt(a, b.LocalPort());
    PointAt(b, a.LocalPort());

    // The sizes sit on the edges: nothing, exactly one full fragment, one byte more so that a
    // second fragment is needed, and the largest frame allowed.
    const std::vector<std::string> frames = {"", FrameBytes(560, 1), FrameBytes(561, 2), FrameBytes(kFrameCapacity, 3)};
    for (const std::string& frame : frames) a.SendFrame(kVideoKind, frame.data(), static_cast<int>(frame.size()));
    b.SendFrame(kVideoKind + 1, "back", 4);

    // Waits for three frames although four were sent, because the empty one is not delivered.
    ASSERT_TRUE(FrameCollector::For(2).WaitFor(3));
    ASSERT_TRUE(FrameCollector::For(1).WaitFor(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));   // a late duplicate would show now
    std::vector<DeliveredFrame> atB = FrameCollector::For(2).Frames();
    // The empty frame is never delivered; each other frame exactly once, whole.
    EXPECT_EQ(Bytes(atB), (std::vector<std::string>{frames[1], frames[2], frames[3]}));
    for (const DeliveredFrame& frame : atB) {
        EXPECT_EQ(frame.kind, kVideoKind);
        EXPECT_EQ(frame.reserved, 0);
    }
    EXPECT_EQ(Bytes(FrameCollector::For(1).Frames()), std::vector<std::string>{"back"});
    EXPECT_EQ(FrameCollector::For(1).Frames()[0].kind, kVideoKind + 1);
}

TEST(P2PChannel, SendsEachFrameAsTheDatagramsItsSizeNeeds) {
    // The sizes include the 28-byte header. A frame of 561 bytes becomes fragments of 560 and 1,
    // each sent twice: 588, 588, 29, 29.
    struct Case { int length; std::vector<size_t> sizes; int fragments; };
    const Case cases[] = {
        {0, {28, 28}, 0},                       // header only, twice
        {1, {29}, 1},
        {560, {588}, 1},                        // one datagram, once
        {561, {588, 588, 29, 29}, 2},           // every fragment twice
        {1120, {588, 588, 588, 588}, 2},
    };
    UdpTestPeer peer;
    auto channel = ChannelWithSocket(1);
    PointAt(*channel, peer.Port());
    // Each accepted frame takes the next number, the empty one too, and both copies of a datagram
    // carry the same number.
    uint32_t sequence = P2PNetWork::kFirstSendCount;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        std::string frame = FrameBytes(c.length);
        channel->SendFrame(kVideoKind, frame.data(), c.length);
        std::vector<std::string> datagrams = peer.ReceiveUntilQuiet(100);
        ASSERT_EQ(datagrams.size(), c.sizes.size());
        std::string rebuilt;
        for (size_t i = 0; i < datagrams.size(); ++i) {
            EXPECT_EQ(datagrams[i].size(), c.sizes[i]);
            P2P_PACKET_HEADER_T header = ReadP2PHeader(reinterpret_cast<const uint8_t*>(datagrams[i].data()));
            // Copies follow each other directly, so datagrams 0 and 1 are fragment 0, and 2 and 3
            // are fragment 1.
            const int index = c.fragments >= 2 ? static_cast<int>(i / 2) : 0;
            EXPECT_EQ(header.version, 2);
            EXPECT_EQ(header.kind, kVideoKind);
            EXPECT_EQ(header.kindAgain, kVideoKind);
            EXPECT_EQ(header.sequence, sequence);
            EXPECT_EQ(header.totalLength, static_cast<uint32_t>(c.length));
            EXPECT_EQ(header.totalLength16, c.length);
            EXPECT_EQ(header.fragmentCount, c.fragments);
            EXPECT_EQ(header.fragmentIndex, index);
            EXPECT_EQ(header.payloadOffset, index * 560);
            // The mark is set only where there are several fragments; a frame in one datagram
            // carries 0.
            EXPECT_EQ(header.lastFragment, c.fragments >= 2 && index == c.fragments - 1 ? 1 : 0);
            // Takes one copy of each pair, so the payload is rebuilt once.
            if (c.fragments < 2 || i % 2 == 0) rebuilt += datagrams[i].substr(28);
        }
        EXPECT_EQ(rebuilt, frame);
        ++sequence;
    }
    EXPECT_EQ(channel->SendCount(), sequence);
}

TEST(P2PChannel, RefusesAFrameThePeerCouldNeverRebuild) {
    UdpTestPeer peer;
    auto channel = ChannelWithSocket(1);
    PointAt(*channel, peer.Port());
    std::string frame = FrameBytes(kFrameCapacity + 1);
    channel->SendFrame(kVideoKind, frame.data(), static_cast<int>(frame.size()));
    EXPECT_TRUE(peer.ReceiveUntilQuiet(100).empty());
    // A refused frame uses up no number; otherwise the peer would see a gap in the sequence.
    EXPECT_EQ(channel->SendCount(), P2PNetWork::kFirstSendCount);
}

TEST(P2PReceiver, DeliversReorderedDuplicatedAndPartlyLostFramesOverTheNetworkByItsRules) {
    P2PNetWork channel(kP2PChannelVideo, kP2PVideoQueueLimit, nullptr);
    channel.SetRecvCallBack(&FrameCollector::Callback, 3);
    ASSERT_EQ(channel.StartRecv(0), 0);
    UdpTestPeer peer;

    // 1500 bytes make three fragments of 560, 560 and 380.
    const std::string reordered = FrameBytes(1500, 1);
    const std::string lost = FrameBytes(1500, 2);
    const std::string single = FrameBytes(200, 3);
    const std::string big = FrameBytes(kFrameCapacity, 4);
    std::vector<std::string> r = FrameDatagrams(reordered, 200, kVideoKind);
    std::vector<std::string> l = FrameDatagrams(lost, 201, kVideoKind);
    std::vector<std::string> s = FrameDatagrams(single, 202, kVideoKind);
    std::vector<std::string> b = FrameDatagrams(big, 203, kVideoKind);
    // The first frame completes when r[1] arrives, and the second r[1] must not deliver it again.
    // The frame 201 never completes and must not hold back 202 and 203.
    std::vector<std::string> sequence = {r[2], r[0], r[0], r[2], r[1], r[1],   // reordered and doubled
                                         l[0], l[2], l[0],                     // fragment 1 never comes
                                         s[0], s[0]};
    for (auto it = b.rbegin(); it != b.rend(); ++it) sequence.push_back(*it);   // backwards
    for (const std::string& datagram : sequence) ASSERT_TRUE(peer.SendTo(channel.LocalPort(), datagram));

    ASSERT_TRUE(FrameCollector::For(3).WaitFor(3));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Delivery follows completion, and the incomplete frame is simply absent.
    EXPECT_EQ(Bytes(FrameCollector::For(3).Frames()), (std::vector<std::string>{reordered, single, big}));
}

TEST(P2PReceiver, DeliversASingleFrameOnceUntilTwentyOthersCameBetween) {
    auto channel = ChannelWithSocket(1);
    // 100 to 120 are 21 frames, one more than the receiver remembers. After the loop it knows 101
    // to 120, so repeating 120 is dropped while 100 counts as new: 22 deliveries in all.
    for (uint32_t sequence = 100; sequence <= 120; ++sequence) FeedFrame(*channel, std::to_string(sequence), sequence);
    FeedFrame(*channel, "120", 120);   // still remembered
    FeedFrame(*channel, "100", 100);   // 21 frames ago: forgotten, delivered again
    std::vector<std::string> delivered = Bytes(FrameCollector::For(1).Frames());
    ASSERT_EQ(delivered.size(), 22u);
    EXPECT_EQ(delivered.back(), "100");
    EXPECT_EQ(delivered[20], "120");
}

TEST(P2PReceiver, TheSeventeenthFrameEvictsTheSmallestSequenceAndItsSlotStartsClean) {
    auto channel = ChannelWithSocket(1);
    std::vector<std::vector<std::string>> frames;
    // 1000 bytes need two fragments, 560 and 440, so each frame stays open after its first.
    for (int i = 0; i < 17; ++i) frames.push_back(FrameDatagrams(FrameBytes(1000, i), 300 + i, kVideoKind));
    // Sixteen frames wait for their second fragment; the seventeenth takes the slot of 300.
    for (int i = 0; i < 17; ++i) Feed(*channel, frames[i][0]);
    // Frame 316 has to complete in the slot that held part of 300; bytes or fragment marks left
    // over there would spoil it.
    for (int i = 1; i < 17; ++i) Feed(*channel, frames[i][1]);
    // Comes alone now, and half a frame must not be delivered.
    Feed(*channel, frames[0][1]);   // its first fragment was evicted

    std::vector<std::string> delivered = Bytes(FrameCollector::For(1).Frames());
    ASSERT_EQ(delivered.size(), 16u);
    // Frame i was delivered at position i - 1, because frame 0 is the one that was evicted.
    for (int i = 1; i < 17; ++i) EXPECT_EQ(delivered[i - 1], FrameBytes(1000, i)) << i;
}

TEST(P2PReceiver, DropsFragmentsThatDoNotFitTheirFrame) {
    const std::string frame = FrameBytes(1500);
    auto fragment = [&](int index) {
        // Fragments 0 and 1 are 560 bytes each and fragment 2 has the last 380, starting at 1120.
        int offset = index * 560;
        return frame.substr(offset, std::min(560, 1500 - offset));
    };
    struct Case { const char* name; std::string datagram; };
    P2P_PACKET_HEADER_T countTooHigh = FrameHeader(400, kVideoKind, 1500, 1);
    // 1500 bytes need three fragments, so a count of 4 contradicts the total.
    countTooHigh.fragmentCount = 4;
    P2P_PACKET_HEADER_T wrongOffset = FrameHeader(400, kVideoKind, 1500, 1);
    wrongOffset.payloadOffset = 600;
    // With three fragments the valid indexes are 0 to 2.
    P2P_PACKET_HEADER_T indexPastCount = FrameHeader(400, kVideoKind, 1500, 3);
    // 1600 bytes also need three fragments, so count, index and offset all look right; only the
    // comparison with the total of the frame already begun can reject it.
    P2P_PACKET_HEADER_T otherTotal = FrameHeader(400, kVideoKind, 1600, 1);
    P2P_PACKET_HEADER_T beyondCapacity = FrameHeader(400, kVideoKind, 30001, 1);
    P2P_PACKET_HEADER_T otherVersion = FrameHeader(400, kVideoKind, 1500, 1);
    otherVersion.version = 3;
    std::string longerThanSaid = MakeDatagram(FrameHeader(400, kVideoKind, 1500, 1), fragment(1)) + "xx";
    std::string shorterThanSaid = MakeDatagram(FrameHeader(400, kVideoKind, 1500, 1), fragment(1));
    shorterThanSaid.resize(shorterThanSaid.size() - 10);
    const Case cases[] = {
        {"fragment count not the total's", MakeDatagram(countTooHigh, fragment(1))},
        {"offset not index x 560", MakeDatagram(wrongOffset, fragment(1))},
        {"index past the fragment count", MakeDatagram(indexPastCount, fragment(1))},
        {"total differs from the frame's", MakeDatagram(otherTotal, fragment(1))},
        {"total beyond 30,000 bytes", MakeDatagram(beyondCapacity, fragment(1))},
        {"another version", MakeDatagram(otherVersion, fragment(1))},
        {"more bytes than the header says", longerThanSaid},
        {"fewer bytes than the header says", shorterThanSaid},
        {"a payload above 560 bytes", MakeDatagram(FrameHeader(400, kVideoKind, 1500, 1), frame.substr(0, 561))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case reuses collector 1, so the frame delivered by the case before has to go.
        FrameCollector::For(1).Reset();
        auto channel = ChannelWithSocket(1);
        Feed(*channel, MakeDatagram(FrameHeader(400, kVideoKind, 1500, 0), fragment(0)));
        // The misfit stands in for fragment 1. If it were accepted, fragment 2 would complete the
        // frame and something would be delivered.
        Feed(*channel, c.datagram);
        Feed(*channel, MakeDatagram(FrameHeader(400, kVideoKind, 1500, 2), fragment(2)));
        EXPECT_TRUE(FrameCollector::For(1).Frames().empty());
        // The fragment that does fit still completes the frame, unharmed.
        Feed(*channel, MakeDatagram(FrameHeader(400, kVideoKind, 1500, 1), fragment(1)));
        EXPECT_EQ(Bytes(FrameCollector::For(1).Frames()), std::vector<std::string>{frame});
    }
}

TEST(P2PReceiver, DeliversNothingWithoutACallbackAndUserDataOrForAnEmptyFrame) {
    auto channel = ChannelWithSocket(1);
    // Each attempt has its own sequence number, so none can be dropped merely as a duplicate of an
    // earlier one.
    FeedFrame(*channel, "", 100);
    // User data 0 counts as having no receiver, even with a callback set.
    channel->SetRecvCallBack(&FrameCollector::Callback, 0);
    FeedFrame(*channel, "no user data", 101);
    channel->SetRecvCallBack(nullptr, 1);
    FeedFrame(*channel, "no callback", 102);
    P2P_PACKET_HEADER_T mismatch = FrameHeader(103, kVideoKind, 10, 0);
    channel->SetRecvCallBack(&FrameCollector::Callback, 1);
    // The payload has eleven bytes and the total says ten.
    Feed(*channel, MakeDatagram(mismatch, "eleven byte"));   // one fragment whose total differs
    P2P_PACKET_HEADER_T emptySingle = FrameHeader(104, kVideoKind, 0, 0);
    emptySingle.fragmentCount = 1;
    Feed(*channel, MakeDatagram(emptySingle, ""));   // "one fragment" of nothing
    EXPECT_TRUE(FrameCollector::For(1).Frames().empty());
}

TEST(P2PChannel, AdoptsASendAddressOnlyFromAWellFormedDatagramOfThePeersIP) {
    struct Case { const char* name; bool wellFormed; const char* ip; uint16_t port; bool adopted; };
    const Case cases[] = {
        {"the peer from a new port", true, "127.0.0.1", 40001, true},
        {"the peer's LAN address", true, "192.168.7.8", 40002, true},
        {"a stranger", true, "10.9.9.9", 40003, false},
        {"the peer, but not our datagram", false, "127.0.0.1", 40004, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        P2PNetWork channel(kP2PChannelAudio, kP2PAudioQueueLimit, nullptr);
        // The channel's own addresses have other IPs than the peer's, so it starts on the peer's
        // public address, port 30000.
        channel.SetPeerAddress(Loopback(30000), MakeSockAddr("192.168.7.8", 30001), MakeSockAddr("10.1.1.1", 1),
                               MakeSockAddr("10.1.1.2", 1));
        ASSERT_EQ(channel.SendFlag(), P2PNetWork::kSendFlagWan);
        channel.NoteDatagramSource(c.wellFormed, MakeSockAddr(c.ip, c.port));
        ASSERT_TRUE(channel.SendAddress());
        EXPECT_EQ(ntohs(channel.SendAddress()->sin_port), c.adopted ? c.port : 30000);
        EXPECT_EQ(channel.SendFlag(), c.adopted ? P2PNetWork::kSendFlagWanHeard : P2PNetWork::kSendFlagWan);
    }
    // Before any peer is known nobody is adopted.
    P2PNetWork idle(kP2PChannelAudio, kP2PAudioQueueLimit, nullptr);
    idle.NoteDatagramSource(true, Loopback(40005));
    EXPECT_FALSE(idle.SendAddress());
}

TEST(P2PChannel, FollowsThePeerToItsNewPortButNotForAForeignDatagram) {
    P2PNetWork channel(kP2PChannelVideo, kP2PVideoQueueLimit, nullptr);
    channel.SetRecvCallBack(&FrameCollector::Callback, 1);
    ASSERT_EQ(channel.StartRecv(0), 0);
    UdpTestPeer told;
    UdpTestPeer moved;   // the same host after its NAT mapped a new port
    PointAt(channel, told.Port());

    // Long enough to hold a header, but its first byte is the letter n and not version 2, so it is
    // rejected by content rather than by length.
    ASSERT_TRUE(moved.SendTo(channel.LocalPort(), "not a datagram of ours, 28 bytes or more"));
    ASSERT_TRUE(moved.SendTo(channel.LocalPort(), FrameDatagrams("hello", 100, kVideoKind)[0]));
    ASSERT_TRUE(FrameCollector::For(1).WaitFor(1));
    // The receive thread adopts the address just after it queued the datagram.
    for (int i = 0; i < 200 && ntohs(channel.SendAddress()->sin_port) != moved.Port(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(ntohs(channel.SendAddress()->sin_port), moved.Port());
    // The reply must go to the new port alone; the old one stays silent.
    channel.SendFrame(kVideoKind, "reply", 5);
    EXPECT_TRUE(moved.Receive(2000));
    EXPECT_FALSE(told.Receive(50));
}

TEST(P2PChannel, AnswersPingsFromThePeerOnlyWithTheSamePayload) {
    UdpTestPeer peer;
    auto channel = ChannelWithSocket(1);
    PointAt(*channel, peer.Port());
    std::string ping = MakeDatagram(FrameHeader(500, kP2PKindPing, kP2PPingPayloadBytes, 0), PingPayload(12345));

    // A stranger's ping is not answered (an answer would go to the send address, the
    // peer's socket, so its silence shows it).
    Feed(*channel, ping, MakeSockAddr("10.9.9.9", 4000));
    EXPECT_FALSE(peer.Receive(100));

    // The same datagram now comes from the peer's address. Its payload has to return byte for
    // byte, since the sender's clock is inside it.
    Feed(*channel, ping, Loopback(peer.Port()));
    std::optional<std::string> answer = peer.Receive(2000);
    ASSERT_TRUE(answer);
    P2P_PACKET_HEADER_T header = ReadP2PHeader(reinterpret_cast<const uint8_t*>(answer->data()));
    EXPECT_EQ(header.kind, kP2PKindPingAnswer);
    EXPECT_EQ(answer->substr(28), PingPayload(12345));
}

// The level of a round trip of real time: on loopback well within the 5.5 s of level 1
// (which level depends on the machine's load; GivesTheLevelOfEachHalfRoundTrip holds the
// table).
TEST(P2PChannel, APingRoundTripOnLoopbackReportsItsLevelOnce) {
    struct Event { int event; int level; int count; };
    // Lock and events are declared before the channels and so are destroyed after them; the sink
    // may run on a channel's thread until then.
    std::mutex lock;
    std::vector<Event> events;
    auto sink = [&](void* data, int count, int event, int) {
        std::lock_guard<std::mutex> guard(lock);
        // The data points to one int holding the level, which is copied during the call instead of
        // keeping the pointer.
        events.push_back({event, *static_cast<int*>(data), count});
    };
    P2PNetWork a(kP2PChannelAudio, kP2PAudioQueueLimit, sink);
    P2PNetWork b(kP2PChannelAudio, kP2PAudioQueueLimit, nullptr);
    a.SetRecvCallBack(&FrameCollector::Callback, 1);
    b.SetRecvCallBack(&FrameCollector::Callback, 2);
    ASSERT_EQ(a.StartRecv(0), 0);
    ASSERT_EQ(b.StartRecv(0), 0);
    PointAt(a, b.LocalPort());
    PointAt(b, a.LocalPort());
    a.SendPing();
    for (int i = 0; i < 1000; ++i) {
        {
            // The guard lives in its own block so that the lock is free during the sleep;
            // otherwise the sink could hardly add its event. The loop gives up after about 10
            // seconds.
            std::lock_guard<std::mutex> guard(lock);
            if (!events.empty()) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));   // a second event would show now
    std::lock_guard<std::mutex> guard(lock);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event, EVENT_P2P_NET_LEVEL);
    EXPECT_GE(events[0].level, 1);
    EXPECT_LE(events[0].level, 5);
    EXPECT_EQ(events[0].count, 4);
    EXPECT_TRUE(FrameCollector::For(2).Frames().empty());   // pings are not frames
}

TEST(P2PChannel, GivesTheLevelOfEachHalfRoundTrip) {
    // The upper bounds belong to the better level: 50 ms is still 5 and 51 ms is 4. The steps end
    // at 80, 120, 170 and 5500 ms, and above that the level is 0.
    struct Case { int halfMs; int level; };
    const Case cases[] = {{0, 5},   {50, 5},  {51, 4},  {80, 4},   {81, 3},   {120, 3},
                          {121, 2}, {170, 2}, {171, 1}, {5500, 1}, {5501, 0}, {INT32_MAX, 0}};
    for (const Case& c : cases) EXPECT_EQ(P2PNetWork::DelayLevel(c.halfMs), c.level) << c.halfMs;
}

TEST(P2PChannel, AveragesTheLevelsSinceTheLastAverage) {
    P2PNetWork channel(kP2PChannelAudio, kP2PAudioQueueLimit, nullptr);
    EXPECT_EQ(channel.GetAverageLevel(), 5);   // none yet: the last level
    channel.LevelFromDelay(10);
    channel.LevelFromDelay(100);
    channel.LevelFromDelay(200);
    EXPECT_EQ(channel.GetAverageLevel(), 3);   // (5 + 3 + 1) / 3
    // AverageLevel() still returns the average just computed, although the totals behind it were
    // cleared.
    EXPECT_EQ(channel.AverageLevel(), 3);
    EXPECT_EQ(channel.GetAverageLevel(), 1);   // cleared: the last level again
    // 60 ms is level 4. Clearing the totals leaves the last level in place, so the next average
    // falls back to 4.
    channel.LevelFromDelay(60);
    channel.ClearLevelTotals();
    EXPECT_EQ(channel.GetAverageLevel(), 4);
}

TEST(P2PChannel, BindsTheNextPortUpWhenItsPortIsTakenAndRegistersThatPort) {
    // Holds the port on all interfaces, so the channel's own bind to it has to fail.
    UdpTestPeer taken("0.0.0.0");
    UdpTestPeer kns;
    P2PChannelSettings settings;
    settings.videoPort = taken.Port();
    // A short period, so that the second registration expected below arrives soon.
    settings.registrationIntervalMs = 30;
    P2PNetWork channel(kP2PChannelVideo, kP2PVideoQueueLimit, nullptr, settings);
    channel.SetKnsUdpAddr(kns.Address());
    ASSERT_EQ(channel.StartUdpRegister(kCmdUdpRegisterVideo, L"会话-1"), 0);
    // Greater rather than exactly one more, since the next port may be in use as well.
    EXPECT_GT(channel.LocalPort(), taken.Port());

    for (int repeat = 0; repeat < 2; ++repeat) {
        std::optional<std::string> datagram = kns.Receive(2000);
        ASSERT_TRUE(datagram);
        CMD_HEADER_T header = ReadCmdHeader(datagram->data());
        EXPECT_EQ(header.version, 2);
        EXPECT_EQ(header.command, kCmdUdpRegisterVideo);
        EXPECT_EQ(header.result, 0);
        // The length field has to cover exactly what follows the header, as one datagram is one
        // whole packet.
        ASSERT_EQ(header.bodyLength, datagram->size() - kCmdHeaderSize);
        ReplyItems items = ReadItemRows(datagram->data() + kCmdHeaderSize, header.bodyLength);
        ASSERT_EQ(items.Rows().size(), 1u);
        EXPECT_EQ(XmlFindChildTextW(items.Rows()[0], "SessionId"), L"会话-1");
        // The port registered is the one really bound, not the one asked for in the settings; a
        // peer told the latter would send to another socket.
        EXPECT_EQ(XmlFindChildInt(items.Rows()[0], "LANPORT"), channel.LocalPort());
    }
}

TEST(P2PChannel, StartsNoReceiveWithoutACallback) {
    P2PNetWork channel(kP2PChannelVideo, kP2PVideoQueueLimit, nullptr);
    EXPECT_EQ(channel.StartRecv(0), -1);
    // The refusal comes before a socket is opened.
    EXPECT_EQ(channel.LocalPort(), 0);
}

TEST(P2PChannel, MovesItsSendStateOnEachRegistrationPeriod) {
    // The states without an answer from the peer move one step in each period until no peer is
    // left. The heard states and the initial one must not move at all, which is why start and end
    // are equal there.
    struct Case { int start; int end; };
    const Case cases[] = {
        {P2PNetWork::kSendFlagLan, P2PNetWork::kSendFlagNoPeer},   // 10001, 10002, 11002, 12000
        {P2PNetWork::kSendFlagWan, P2PNetWork::kSendFlagNoPeer},   // 11001, 11002, 12000
        {P2PNetWork::kSendFlagLanHeard, P2PNetWork::kSendFlagLanHeard},
        {P2PNetWork::kSendFlagWanHeard, P2PNetWork::kSendFlagWanHeard},
        {P2PNetWork::INIT_VALUE, P2PNetWork::INIT_VALUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        P2PChannelSettings settings;
        settings.registrationIntervalMs = 5;
        settings.videoPort = 0;
        auto channel = std::make_unique<P2PNetWork>(kP2PChannelVideo, kP2PVideoQueueLimit, nullptr, settings);
        channel->SetSendAddrState(c.start);
        channel->StartUdpRegister(kCmdUdpRegisterVideo, L"S");
        // Polls for up to half a second, because a busy machine may stretch the 5 ms periods.
        for (int i = 0; i < 100 && channel->SendFlag() != c.end; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Several more periods pass, so a state that goes on moving past its expected end is
        // caught.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(channel->SendFlag(), c.end);
    }
}

TEST(P2PChannel, SendsTheCallersFramesOnlyToAKnownPeerWhileSendingIsOn) {
    UdpTestPeer peer;
    auto channel = ChannelWithSocket(1);
    // Dropped and not kept for later: once the peer is known, the first datagram to arrive must be
    // "on".
    channel->SendDataCallBac("early", 5, kVideoKind);   // no peer yet
    PointAt(*channel, peer.Port());
    channel->SetSendEnabled(0);
    channel->SendDataCallBac("off", 3, kVideoKind);
    // Covers both earlier frames at once, the one without a peer and the one sent while sending
    // was off.
    EXPECT_FALSE(peer.Receive(50));
    channel->SetSendEnabled(1);
    channel->SendDataCallBac("on", 2, kVideoKind);
    std::optional<std::string> datagram = peer.Receive(2000);
    ASSERT_TRUE(datagram);
    EXPECT_EQ(datagram->substr(28), "on");
}

TEST(P2PChannel, ResetClosesTheChannelAndForgetsThePeer) {
    UdpTestPeer kns;
    P2PChannelSettings settings;
    settings.registrationIntervalMs = 20;
    settings.videoPort = 0;
    P2PNetWork channel(kP2PChannelVideo, kP2PVideoQueueLimit, nullptr, settings);
    channel.SetRecvCallBack(&FrameCollector::Callback, 1);
    channel.SetKnsUdpAddr(kns.Address());
    ASSERT_EQ(channel.StartRecv(0), 0);
    channel.StartUdpRegister(kCmdUdpRegisterVideo, L"S");
    // The same socket acts as registration server and as peer, so any traffic of the channel after
    // the reset would show up there.
    PointAt(channel, kns.Port());
    channel.SendFrame(kVideoKind, "x", 1);
    ASSERT_TRUE(kns.Receive(2000));

    channel.Reset();
    EXPECT_EQ(channel.LocalPort(), 0);
    EXPECT_EQ(channel.SendFlag(), P2PNetWork::INIT_VALUE);
    EXPECT_EQ(channel.SendCount(), P2PNetWork::kFirstSendCount);
    EXPECT_FALSE(channel.SendAddress());
    EXPECT_TRUE(channel.RegistrationPacket().empty());
    // Clears what was sent before the reset and still waits in the socket; it must not be taken
    // for new traffic.
    kns.ReceiveUntilQuiet(50);
    // 100 ms is five registration periods, enough for a registration still running to show itself.
    EXPECT_FALSE(kns.Receive(100));   // registration ended

    // It opens again, keeping its receive callback.
    ASSERT_EQ(channel.StartRecv(0), 0);
    // StartRecv refuses a channel without a callback, so its success shows that the reset kept the
    // one set at the start.
    EXPECT_NE(channel.LocalPort(), 0);
}

// A reset while other threads send on the channel (the caller's frames, the dispatch
// thread's ping answers): a descriptor number the reset freed goes to the next socket the
// process makes, so a send still under way must never reach that socket. Here the next
// socket is a TCP connection made right after each reset; not one byte may arrive on it.
// More senders than cores, so that a send is often preempted inside its call.
TEST(P2PChannel, SendsUnderWayAtAResetNeverReachASocketMadeAfterIt) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    SockAddr address = Loopback(0);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 8), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);

    UdpTestPeer peer;
    const std::string frame = FrameBytes(kFragmentPayloadBytes);   // one 588-byte datagram
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    int rounds = 0;
    // Up to 400 rounds, cut short after two seconds; a collision depends on timing, so a single
    // round would prove little.
    for (; rounds < 400 && std::chrono::steady_clock::now() < deadline; ++rounds) {
        auto channel = ChannelWithSocket(1);
        PointAt(*channel, peer.Port());
        std::atomic<bool> stop{false};
        std::vector<std::thread> senders;
        for (int i = 0; i < 8; ++i) {
            senders.emplace_back([&] {
                while (!stop) channel->SendFrame(kVideoKind, frame.data(), static_cast<int>(frame.size()));
            });
        }
        // Gives the senders time to be inside a send when the reset comes.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        channel->Reset();
        // A new descriptor takes the lowest free number, which is very likely the one the reset
        // has just released.
        BaseSock next;
        const bool connected = next.CreateStream() && next.Connect(&address);
        stop = true;
        // The threads use the channel, the frame and the stop flag by reference, so they end
        // before the round does. The join also stands before the ASSERT: returning with a thread
        // still joinable would terminate the program.
        for (std::thread& sender : senders) sender.join();
        ASSERT_TRUE(connected);

        const int accepted = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        ASSERT_GE(accepted, 0);
        char byte;
        // The senders have finished, so a stray datagram would already be waiting here. Without
        // blocking, -1 means that nothing came; a positive number would mean that bytes reached
        // the stream.
        const ssize_t got = ::recv(accepted, &byte, 1, MSG_DONTWAIT);
        ::close(accepted);
        ASSERT_EQ(got, -1) << "a P2P datagram went into the TCP stream in round " << rounds;
        // Empties the peer's socket so that datagrams do not pile up from round to round.
        peer.ReceiveUntilQuiet(0);
    }
    ::close(listener);
    // Guards against a pass in which the deadline ran out before a single round was made.
    EXPECT_GT(rounds, 0);
}
