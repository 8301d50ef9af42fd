// A P2P channel's set-up, registration, sending and link levels; receiving is in
// p2p_receiver.cpp.
#include "room/p2p_net_work.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/network_log.h"
#include "room/p2p_datagram.h"

namespace {

// Low byte first, as in the datagram header, so the ping payload reads the same on any host.
void PutU32(uint8_t* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

void PutU64(uint8_t* out, uint64_t value) {
    for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

// Prepares the frame slots and the queue only. The socket and the threads come later, through
// StartRecv or StartUdpRegister.
P2PNetWork::P2PNetWork(int channelType, int queueLimit, EventSink events, P2PChannelSettings settings)
    : m_channelType(channelType), m_settings(settings), m_events(std::move(events)), m_recvbuf(settings.queueWaitMs) {
    NetLog().Write(1, "P2PNetWork:V0.2.0.0");
    for (FrameAssembler& slot : m_slots) slot.Init();
    m_recvbuf.SetSemMaxSize(queueLimit);
    NetLog().Write(1, "%s m_recvbuf ->SetSemMaxSize(%d)\n", channelType == kP2PChannelVideo ? "video" : "audio",
                   queueLimit);
}

P2PNetWork::~P2PNetWork() {
    // Both flags go up before anything is woken, so a thread leaving its wait finds the stop
    // already announced.
    m_stopped = true;
    m_closing = true;
    std::shared_ptr<BaseSock> socket = Socket();
    if (socket) socket->Interrupt();   // ends a pending receive
    m_recvbuf.Close();                 // ends every queue wait
    {
        std::lock_guard<std::mutex> guard(m_controlLock);
        m_heartThread.reset();
        m_recvThread.reset();
    }
    // The dispatch thread may be inside the receive callback with a slot's frame; it is
    // joined, not left behind, because the slots go with this object.
    {
        std::lock_guard<std::mutex> guard(m_dispatchLock);
        m_dispatchStarted = true;   // the receive thread is gone; nothing starts it now
    }
    m_dispatchThread.Join();
    // Closed last, when the channel's threads are done with the handle.
    if (socket) socket->Close();
}

// Must come before StartRecv, which refuses to start without a callback. Callback and user data
// change under one lock, so they stay a pair.
void P2PNetWork::SetRecvCallBack(P2PRecvCallBack callback, int userData) {
    std::lock_guard<std::mutex> guard(m_stateLock);
    F_P2PRecvCallBack = callback;
    m_recvUserData = userData;
}

// The returned pointer keeps the socket object alive even if Reset drops m_socket meanwhile; Reset
// may have closed it by then.
std::shared_ptr<BaseSock> P2PNetWork::Socket() {
    std::lock_guard<std::mutex> guard(m_stateLock);
    return m_socket;
}

std::shared_ptr<BaseSock> P2PNetWork::OpenSocket(uint16_t firstPort) {
    auto socket = std::make_shared<BaseSock>();
    if (!socket->CreateDatagram()) return nullptr;
    // The counter is wider than a port on purpose: from 65534 it tries 65534 and 65535, then
    // reaches 65536 and ends. A 16-bit counter would wrap to 0 and never end.
    for (uint32_t port = firstPort; port <= 65535; ++port) {
        if (!socket->Bind(static_cast<uint16_t>(port))) continue;
        // The port actually bound: the one asked for, or the system's choice for port 0.
        SockAddr bound{};
        socklen_t length = sizeof bound;
        if (::getsockname(socket->Handle(), reinterpret_cast<sockaddr*>(&bound), &length) != 0) return nullptr;
        // Socket and port are published together, and only after the bind has succeeded. Callers
        // must not hold m_stateLock here, since it is not recursive.
        std::lock_guard<std::mutex> guard(m_stateLock);
        m_socket = socket;
        m_localPort = ntohs(bound.sin_port);
        return socket;
    }
    return nullptr;
}

int P2PNetWork::StartRecv(uint16_t port) {
    std::lock_guard<std::mutex> control(m_controlLock);
    {
        std::lock_guard<std::mutex> guard(m_stateLock);
        if (!F_P2PRecvCallBack) return -1;
    }
    std::shared_ptr<BaseSock> socket = Socket();
    if (!socket) socket = OpenSocket(port);
    if (!socket) return -1;
    // Already receiving counts as success; the port argument matters only when no socket exists
    // yet.
    if (m_recvThread) return 0;

    // Cleared before the thread starts, because an earlier Reset left it true and the new thread
    // must not see that stop.
    m_stopped = false;
    socket->SetRecvBuffer(kRecvBufferBytes);
    auto thread = WindowsThread::Create();
    thread->Init(&P2PNetWork::RecvFun, this, 0);
    // Stop's last resort; Reset and the destructor already woke the receive.
    thread->SetCancelHook([socket, this] {
        socket->Interrupt();
        // Frees a receive thread stuck on a full queue. Reset lifts the hold-off again once the
        // thread is gone.
        m_recvbuf.HoldOffPushes(true);
    });
    // m_recvThread stays empty on failure, so a later call can try again on the socket that is
    // already bound.
    if (thread->Start() == 0) return -1;
    m_recvThread = std::move(thread);
    return 0;
}

int P2PNetWork::StartUdpRegister(uint16_t command, const std::wstring& sessionText) {
    std::lock_guard<std::mutex> control(m_controlLock);
    // An existing socket is reused, so registration leaves from the same port that receives the
    // peer's datagrams.
    std::shared_ptr<BaseSock> socket = Socket();
    if (!socket) {
        // Any command other than the video one starts its port search at the audio port.
        uint16_t first = command == kCmdUdpRegisterVideo ? m_settings.videoPort : m_settings.audioPort;
        socket = OpenSocket(first);
    }
    {
        std::lock_guard<std::mutex> guard(m_stateLock);
        // Built once and kept: a later call with another session text sends the first packet until
        // Reset clears it.
        if (m_regPacket.empty()) {
            std::string lanIP;
            GetLocalIPString(lanIP);
            std::string packet = BuildRegistrationDatagram(command, sessionText, lanIP, m_localPort);
            // A packet of 512 bytes is kept; one of 513 leaves m_regPacket empty, and HeartBeat
            // then sends no registration.
            if (packet.size() <= kRegistrationDatagramCap) m_regPacket = std::move(packet);
        }
    }
    // The earlier heartbeat is dropped first, so the channel holds one at a time.
    m_heartThread.reset();
    auto thread = WindowsThread::Create();
    thread->Init(&P2PNetWork::HeartBeatFun, this, m_settings.registrationIntervalMs);
    if (thread->Start() == 0) return -1;
    m_heartThread = std::move(thread);
    return 0;
}

void P2PNetWork::HeartBeatFun(void* channel) { static_cast<P2PNetWork*>(channel)->HeartBeat(); }

// Does the work of one period and has no loop of its own; StartUdpRegister hands the interval to
// the thread. The shared values are copied under the lock and the send happens outside it, so a
// slow send does not hold up other callers.
void P2PNetWork::HeartBeat() {
    std::shared_ptr<BaseSock> socket;
    std::string packet;
    std::optional<SockAddr> kns;
    {
        std::lock_guard<std::mutex> guard(m_stateLock);
        socket = m_socket;
        packet = m_regPacket;
        kns = m_knsUdpAddr;
    }
    if (socket) {
        // A closed socket ends this period early, leaving the link state where it was.
        if (socket->Handle() < 0) {
            std::printf("UDP Longlink disconnect\n");
            return;
        }
        // Waits for both the packet and the server address, so SetKnsUdpAddr may come after
        // StartUdpRegister; the next period picks the address up.
        if (!packet.empty() && kns) socket->SendTo(packet.data(), static_cast<int>(packet.size()), &*kns);
    }
    // The link's progress: one period without a datagram from the peer moves on. The
    // send address stays; a state records progress, it does not switch addresses.
    std::lock_guard<std::mutex> guard(m_stateLock);
    // From kSendFlagLan, three silent periods lead through LanSilent and WanSilent to NoPeer; from
    // kSendFlagWan it takes two. NoPeer has no case of its own and stays.
    switch (sendflag) {
        case kSendFlagLan: sendflag = kSendFlagLanSilent; break;
        case kSendFlagLanSilent: sendflag = kSendFlagWanSilent; break;
        case kSendFlagWan: sendflag = kSendFlagWanSilent; break;
        case kSendFlagWanSilent: sendflag = kSendFlagNoPeer; break;
        default: break;
    }
}

void P2PNetWork::SetKnsUdpAddr(const SockAddr& address) {
    std::lock_guard<std::mutex> guard(m_stateLock);
    m_knsUdpAddr = address;
}

void P2PNetWork::SetPeerAddress(const SockAddr& peerWan, const SockAddr& peerLan, const SockAddr& localWan,
                                const SockAddr& localLan) {
    std::lock_guard<std::mutex> guard(m_stateLock);
    PeerWANAddr = peerWan;
    PeerLANAddr = peerLan;
    LocalWanAddr = localWan;
    LocalLANAddr = localLan;
    // Only the IP addresses are compared, not the ports, since two hosts behind one public address
    // normally show different ports.
    if (localWan.sin_addr.s_addr == peerWan.sin_addr.s_addr) {
        // Both behind the same public address: the peer is on our network.
        SendAddr = peerLan;
        sendflag = kSendFlagLan;
    } else {
        SendAddr = peerWan;
        // Setting the flag, here or in the LAN case, also restarts the count of silent periods in
        // HeartBeat.
        sendflag = kSendFlagWan;
    }
}

void P2PNetWork::SetSendAddrState(int state) {
    std::lock_guard<std::mutex> guard(m_stateLock);
    // Changes the recorded state only; SendAddr still decides where frames go.
    sendflag = state;
}

void P2PNetWork::SendFrame(int kind, const void* data, int length) {
    // A null pointer is accepted with length 0, which sends an empty frame.
    if (length < 0 || (length > 0 && data == nullptr)) return;
    if (length > kFrameCapacity) {
        // The peer's slots hold 30,000 bytes and the header's offsets 16 bits: such a
        // frame could never be rebuilt.
        std::printf("send error,frame of %d bytes\n", length);
        return;
    }
    std::shared_ptr<BaseSock> socket;
    SockAddr to;
    uint32_t sequence;
    {
        std::lock_guard<std::mutex> guard(m_stateLock);
        // Without a peer address or socket the frame is dropped silently and uses up no sequence
        // number.
        if (!SendAddr || !m_socket) return;
        socket = m_socket;
        to = *SendAddr;
        // Taken under the lock, so concurrent sends get different numbers. Every fragment of this
        // frame carries the same one. The sending itself runs unlocked on the copies.
        sequence = m_sendCount++;
    }

    // Rounds up: 0 bytes give 0 fragments, 560 give 1, 561 give 2, and 1,200 give 1,759 / 560 = 3.
    const int fragments = (length + kFragmentPayloadBytes - 1) / kFragmentPayloadBytes;
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint8_t datagram[kP2PDatagramCap];
    P2P_PACKET_HEADER_T header;
    header.kind = static_cast<uint16_t>(kind);
    header.kindAgain = static_cast<uint16_t>(kind);
    header.totalLength = static_cast<uint32_t>(length);
    // Loses nothing here, as the capacity check above keeps the length well under 65,536.
    header.totalLength16 = static_cast<uint16_t>(length);
    header.sequence = sequence;
    header.fragmentCount = static_cast<uint16_t>(fragments);

    // A frame that fits one datagram is sent once. Index, offset and last-fragment mark keep their
    // default 0.
    if (fragments == 1) {
        header.payloadLength = static_cast<uint16_t>(length);
        WriteP2PHeader(header, datagram);
        std::memcpy(datagram + kP2PHeaderBytes, bytes, static_cast<size_t>(length));
        int size = length + kP2PHeaderBytes;
        int sent = socket->SendTo(reinterpret_cast<const char*>(datagram), size, &to);
        if (sent != size) std::printf("send error,%d != %d\n", sent, size);
        return;
    }
    // An empty frame goes out as one header-only datagram; every datagram of a frame in
    // several fragments goes out twice in a row, against loss.
    for (int index = 0; index < (fragments == 0 ? 1 : fragments); ++index) {
        int offset = index * kFragmentPayloadBytes;
        // For 1,200 bytes the offsets are 0, 560 and 1,120 and the payloads 560, 560 and 80.
        int payload = fragments == 0 ? 0 : std::min(kFragmentPayloadBytes, length - offset);
        header.fragmentIndex = static_cast<uint16_t>(index);
        header.payloadLength = static_cast<uint16_t>(payload);
        header.payloadOffset = static_cast<uint16_t>(offset);
        header.lastFragment = fragments >= 2 && index == fragments - 1 ? 1 : 0;
        WriteP2PHeader(header, datagram);
        // Skipped for an empty frame, where bytes may be null and memcpy must not be given a null
        // pointer.
        if (payload > 0) std::memcpy(datagram + kP2PHeaderBytes, bytes + offset, static_cast<size_t>(payload));
        int size = payload + kP2PHeaderBytes;
        // Both copies are identical down to sequence and index, so the receiving side has to cope
        // with duplicates. The empty frame passes here too, so its header also leaves twice.
        for (int copy = 0; copy < 2; ++copy) {
            int sent = socket->SendTo(reinterpret_cast<const char*>(datagram), size, &to);
            if (sent != size) std::printf("send error,%d != %d\n", sent, size);
        }
    }
}

// The gated way to send: frames are dropped while sending is disabled or before a link state is
// set. The lock is released before SendFrame, which takes it again and would otherwise deadlock.
void P2PNetWork::SendDataCallBac(const void* data, int length, int kind) {
    {
        std::lock_guard<std::mutex> guard(m_stateLock);
        if (m_sendEnabled == 0) return;
        if (sendflag == INIT_VALUE) {
            std::printf("sendflag = INIT_VALUE");
            return;
        }
    }
    SendFrame(kind, data, length);
}

// Goes straight to SendFrame, so a ping leaves even while SetSendEnabled(0) holds back data. It
// still needs a peer address.
void P2PNetWork::SendPing() {
    uint8_t payload[kP2PPingPayloadBytes] = {};
    int64_t now = P2PPingClockNs();
    {
        std::lock_guard<std::mutex> guard(m_stateLock);
        m_lastPingTime = now;
        // Read without counting up; SendFrame does that. If no other send slips in between, this
        // equals the ping's own header sequence.
        PutU32(payload, m_sendCount);
    }
    // The count fills bytes 0 to 3, bytes 4 to 11 stay zero from the initialiser, and the clock
    // ends the payload at 12 + 8 = 20.
    PutU64(payload + 12, static_cast<uint64_t>(now));
    SendFrame(kP2PKindPing, payload, kP2PPingPayloadBytes);
}

// Each bound belongs to the better level: 50 gives 5, 51 gives 4, 5,500 gives 1 and 5,501 gives 0.
int P2PNetWork::DelayLevel(int halfRoundTripMs) {
    if (halfRoundTripMs <= 50) return 5;
    if (halfRoundTripMs <= 80) return 4;
    if (halfRoundTripMs <= 120) return 3;
    if (halfRoundTripMs <= 170) return 2;
    if (halfRoundTripMs <= 5500) return 1;
    return 0;
}

int P2PNetWork::LevelFromDelay(int halfRoundTripMs) {
    int level = DelayLevel(halfRoundTripMs);
    std::lock_guard<std::mutex> guard(m_stateLock);
    m_lastLevel = level;
    // A level of 0 counts as a sample too and pulls the average down.
    net_level_total += level;
    net_level_count += 1;
    return level;
}

int P2PNetWork::GetAverageLevel() {
    std::lock_guard<std::mutex> guard(m_stateLock);
    // Integer division drops the fraction: levels 5, 4 and 4 give 13 / 3 = 4. With no samples the
    // last level stands in, which also avoids dividing by zero.
    int average = net_level_count > 0 ? net_level_total / net_level_count : m_lastLevel;
    // Starting afresh makes each average cover only the time since the previous call, so a second
    // caller would take samples away from the first.
    net_level_total = 0;
    net_level_count = 0;
    averagelevel = average;
    return average;
}

void P2PNetWork::Reset() {
    m_stopped = true;
    // Keeps StartRecv and StartUdpRegister out until the teardown is complete. This lock is taken
    // before m_stateLock, as it is in those two.
    std::lock_guard<std::mutex> control(m_controlLock);
    std::shared_ptr<BaseSock> socket = Socket();
    // Wake the receive thread (blocked in the socket or on a full queue) before stopping it.
    if (socket) socket->Interrupt();
    m_recvbuf.HoldOffPushes(true);
    m_heartThread.reset();
    m_recvThread.reset();
    // Left on, the hold-off would make every Push fail after the next StartRecv.
    m_recvbuf.HoldOffPushes(false);
    if (socket) socket->Close();

    // Taken only after the threads are dropped: HeartBeat needs this lock to finish, so holding it
    // earlier could block the teardown.
    std::lock_guard<std::mutex> guard(m_stateLock);
    m_socket.reset();
    m_localPort = 0;
    m_knsUdpAddr.reset();
    PeerWANAddr.reset();
    PeerLANAddr.reset();
    LocalWanAddr.reset();
    LocalLANAddr.reset();
    SendAddr.reset();
    // Emptied so that the next registration is built with the new session text and local port.
    m_regPacket.clear();
    // From here SendDataCallBac drops frames until SetPeerAddress or SetSendAddrState sets a
    // state. The callback, the send switch and the level totals survive a Reset.
    sendflag = INIT_VALUE;
    m_sendCount = kFirstSendCount;
}

void P2PNetWork::ClearLevelTotals() {
    std::lock_guard<std::mutex> guard(m_stateLock);
    // Discards the samples without producing an average; averagelevel and m_lastLevel stay as they
    // are.
    net_level_total = 0;
    net_level_count = 0;
}

void P2PNetWork::SetSendEnabled(int flag) {
    std::lock_guard<std::mutex> guard(m_stateLock);
    // Zero makes SendDataCallBac drop its frames; any other value lets them through.
    m_sendEnabled = flag;
}

int P2PNetWork::SendEnabled() {
    std::lock_guard<std::mutex> guard(m_stateLock);
    return m_sendEnabled;
}

uint32_t P2PNetWork::SendCount() {
    std::lock_guard<std::mutex> guard(m_stateLock);
    // The number the next frame will carry, not one already used.
    return m_sendCount;
}

void P2PNetWork::SetSendCount(uint32_t count) {
    std::lock_guard<std::mutex> guard(m_stateLock);
    m_sendCount = count;
}

void P2PNetWork::SetLastLevel(int level) {
    std::lock_guard<std::mutex> guard(m_stateLock);
    // The value GetAverageLevel falls back on when no sample has arrived.
    m_lastLevel = level;
}

int P2PNetWork::AverageLevel() {
    std::lock_guard<std::mutex> guard(m_stateLock);
    // Reads the average stored by the last GetAverageLevel and, unlike that call, leaves the
    // running totals alone.
    return averagelevel;
}

int P2PNetWork::SendFlag() {
    std::lock_guard<std::mutex> guard(m_stateLock);
    return sendflag;
}

std::optional<SockAddr> P2PNetWork::SendAddress() {
    std::lock_guard<std::mutex> guard(m_stateLock);
    // Empty after a Reset until SetPeerAddress chooses between the peer's LAN and WAN address.
    return SendAddr;
}

uint16_t P2PNetWork::LocalPort() {
    std::lock_guard<std::mutex> guard(m_stateLock);
    // 0 after a Reset, until OpenSocket has bound a port again.
    return m_localPort;
}

std::string P2PNetWork::RegistrationPacket() {
    std::lock_guard<std::mutex> guard(m_stateLock);
    // A copy, empty while no packet has been kept.
    return m_regPacket;
}
