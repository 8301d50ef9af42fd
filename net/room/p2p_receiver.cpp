// The receiving side of a P2P channel: the receive thread queues datagrams, the dispatch
// thread drops duplicates, rebuilds fragmented frames and delivers them. Every field of a
// datagram comes from the network and is checked against what arrived before it is used.
#include "room/p2p_net_work.h"

#include <cstdio>
#include <limits>

#include "core/network_log.h"
#include "room/p2p_datagram.h"

namespace {

uint64_t GetU64(const uint8_t* in) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | in[i];
    return value;
}

bool SameIP(const std::optional<SockAddr>& known, const SockAddr& from) {
    return known && known->sin_addr.s_addr == from.sin_addr.s_addr;
}

}  // namespace

void P2PNetWork::RecvFun(void* channel) { static_cast<P2PNetWork*>(channel)->Receive(); }

void P2PNetWork::Receive() {
    std::shared_ptr<BaseSock> socket = Socket();
    if (!socket) return;
    CMessageDequeue::QueueItem item;
    item.buffer = m_recvbuf.TakeBuffer();
    item.length = socket->RecvFrom(reinterpret_cast<char*>(item.buffer.get()), kP2PDatagramCap, &item.from);
    if (item.length <= 0) {
        m_recvbuf.GiveBack(std::move(item.buffer));
        return;
    }
    // Judged before the queue takes the buffer: the dispatch thread rewrites it.
    const bool wellFormed = IsWellFormedDatagram(item.buffer.get(), item.length);
    const SockAddr from = item.from;
    if (!m_recvbuf.Push(item)) {
        std::printf("p2pnetwork push_back error,deque size:%d\n", static_cast<int>(m_recvbuf.Size()));
        m_recvbuf.GiveBack(std::move(item.buffer));
        return;
    }
    NoteDatagramSource(wellFormed, from);
    if (!m_stopped) StartDispatchThread();
}

void P2PNetWork::NoteDatagramSource(bool wellFormed, const SockAddr& from) {
    std::lock_guard<std::mutex> guard(m_stateLock);
    // Only the peer may move the stream: a datagram from another host, or one that is not
    // a datagram of ours, must not redirect the member's frames. The port may differ from
    // the one the server told (a NAT may map it anew), so it is adopted.
    if (!wellFormed || !IsFromPeerLocked(from)) return;
    SendAddr = from;
    if (sendflag == kSendFlagLan) sendflag = kSendFlagLanHeard;
    else if (sendflag == kSendFlagWan) sendflag = kSendFlagWanHeard;
}

bool P2PNetWork::IsFromPeerLocked(const SockAddr& from) const {
    return SameIP(PeerWANAddr, from) || SameIP(PeerLANAddr, from);
}

void P2PNetWork::StartDispatchThread() {
    std::lock_guard<std::mutex> guard(m_dispatchLock);
    if (m_dispatchStarted || m_closing) return;
    if (m_dispatchThread.Start([this] { DispatchLoop(); })) m_dispatchStarted = true;
}

void P2PNetWork::DispatchLoop() {
    while (!m_closing) DispatchFun();
}

void P2PNetWork::DispatchFun() {
    CMessageDequeue::QueueItem item;
    if (!m_recvbuf.Pop(item)) {
        m_recvbuf.Pause(m_settings.idlePauseMs);
        return;
    }
    if (item.length >= kP2PHeaderBytes)
        ProcessDatagram(item.buffer.get(), item.length, CMessageDequeue::kBufferBytes, item.from);
    m_recvbuf.GiveBack(std::move(item.buffer));
}

void P2PNetWork::ProcessDatagram(uint8_t* data, int received, int capacity, const SockAddr& from) {
    if (data == nullptr || received < kP2PHeaderBytes || received > capacity) return;
    if (data[0] != kP2PVersion) {
        NetLog().Write(4, "recvbuf,ver error");
        return;
    }
    if (!IsWellFormedDatagram(data, received)) return;
    const P2P_PACKET_HEADER_T header = ReadP2PHeader(data);

    if (header.kind < kP2PControlKindLimit) {
        bool fromPeer;
        {
            std::lock_guard<std::mutex> guard(m_stateLock);
            fromPeer = IsFromPeerLocked(from);
        }
        OnControl(header.kind, data + kP2PHeaderBytes, header.payloadLength, fromPeer);
        return;
    }

    if (header.fragmentCount == 1) {
        // A single fragment is the whole frame: it must carry exactly the frame's bytes,
        // at least one (one fragment is what 1 to 560 bytes need). Checked before the
        // frame is remembered, so a malformed copy cannot shadow it.
        if (header.totalLength16 != header.payloadLength || header.payloadLength == 0) return;
        for (uint32_t seen : m_singleSequences)
            if (seen == header.sequence) return;
        m_singleSequences[m_singleSequenceIndex] = header.sequence;
        m_singleSequenceIndex = (m_singleSequenceIndex + 1) % kSingleSequenceRing;
        Deliver(data + kP2PHeaderBytes, header.payloadLength, header.kindAgain);
        return;
    }
    ProcessFragment(data, received, capacity);
}

void P2PNetWork::ProcessFragment(uint8_t* data, int received, int capacity) {
    // The length is what arrived, never the header's word for it.
    PacketIn packet(data, received, capacity);
    if (packet.TakeHeader() != 1) return;
    const P2P_PACKET_HEADER_T header = ReadP2PHeader(packet.Header().data());
    if (header.fragmentCount <= 1) return;
    // The count must be the one the total needs; the assembler checks index, offset and
    // length against that total.
    const int needed = (header.totalLength16 + kFragmentPayloadBytes - 1) / kFragmentPayloadBytes;
    if (header.fragmentCount != needed) return;

    if (header.sequence != m_fragmentSequence) {
        m_fragmentNumbers.fill(0);
        m_fragmentIndex = 0;
        m_fragmentSequence = header.sequence;
    }
    const int number = header.fragmentIndex + 1;
    for (int seen : m_fragmentNumbers)
        if (seen == number) return;

    FrameAssembler& slot = FindSlot(header.sequence);
    const int taken = slot.Fragments();
    const int complete = slot.AddFragment(packet);
    // Only a fragment the frame took counts as seen: a malformed one with the same
    // number must not make the real fragment look like a duplicate.
    if (slot.Fragments() > taken) {
        m_fragmentNumbers[m_fragmentIndex] = number;
        m_fragmentIndex = (m_fragmentIndex + 1) % kFragmentRing;
    }
    if (complete == 1) Deliver(slot.Data(), slot.Bytes(), header.kindAgain);
}

FrameAssembler& P2PNetWork::FindSlot(uint32_t sequence) {
    const int wanted = static_cast<int>(sequence);
    for (FrameAssembler& slot : m_slots)
        if (slot.FrameSequence() == wanted && slot.Fragments() >= 1) return slot;
    for (FrameAssembler& slot : m_slots) {
        if (!slot.InUse()) {
            slot.Init();
            slot.SetFrameSequence(wanted);
            return slot;
        }
    }
    // Every slot holds a frame: the oldest one makes room, starting clean.
    FrameAssembler* oldest = &m_slots[0];
    for (FrameAssembler& slot : m_slots)
        if (static_cast<uint32_t>(slot.FrameSequence()) < static_cast<uint32_t>(oldest->FrameSequence())) oldest = &slot;
    oldest->Init();
    oldest->SetFrameSequence(wanted);
    return *oldest;
}

void P2PNetWork::Deliver(const uint8_t* frame, int length, int kind) {
    P2PRecvCallBack callback;
    int userData;
    {
        std::lock_guard<std::mutex> guard(m_stateLock);
        callback = F_P2PRecvCallBack;
        userData = m_recvUserData;
    }
    if (callback == nullptr || userData == 0) {
        NetLog().Write(4, "F_P2PRecvCallBack CallBackFunc=NULL");
        return;
    }
    callback(const_cast<uint8_t*>(frame), length, kind, 0, userData);
}

void P2PNetWork::OnControl(int kind, uint8_t* payload, int length, bool fromPeer) {
    if (kind == kP2PKindPing) {
        // Answering a stranger's ping would make the channel send to whoever asks.
        if (fromPeer) SendFrame(kP2PKindPingAnswer, payload, length);
        return;
    }
    if (kind != kP2PKindPingAnswer || length < kP2PPingPayloadBytes) return;
    const uint64_t sent = GetU64(payload + 12);
    const uint64_t now = static_cast<uint64_t>(P2PPingClockNs());
    if (sent > now) return;   // not a time stamp of this clock
    const uint64_t roundTripMs = (now - sent) / 1000000;
    const uint64_t half = roundTripMs / 2;
    int level = LevelFromDelay(half > static_cast<uint64_t>(std::numeric_limits<int>::max())
                                   ? std::numeric_limits<int>::max()
                                   : static_cast<int>(half));
    if (m_events) m_events(&level, 4, EVENT_P2P_NET_LEVEL, 0);
}
