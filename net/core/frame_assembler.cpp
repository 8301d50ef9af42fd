// Splitting received peer-to-peer datagrams and rebuilding fragmented frames, with every
// length from the peer checked before it steers a copy.
#include "core/frame_assembler.h"

#include <algorithm>
#include <cstring>

int PacketIn::TakeHeader() {
    if (m_data == nullptr || m_capacity < kP2PHeaderBytes) return 0;
    if (m_datagramLength < kP2PHeaderBytes || m_datagramLength > m_capacity) return 0;
    // The payload length sits low byte first: 0x30 then 0x02 gives 560, so only a datagram of
    // exactly 588 bytes passes the next check.
    int payloadLength = m_data[20] | (m_data[21] << 8);
    if (payloadLength + kP2PHeaderBytes != m_datagramLength) return 0;
    std::memcpy(m_header.data(), m_data, kP2PHeaderBytes);
    // The header must be copied out before this move, which overwrites it. Source and target
    // overlap once the payload exceeds 28 bytes, hence memmove.
    std::memmove(m_data, m_data + kP2PHeaderBytes, static_cast<size_t>(payloadLength));
    m_headerTaken = true;
    return 1;
}

void FrameAssembler::Init() {
    m_inUse = false;
    m_fragments = 0;
    m_bytes = 0;
    m_frameSequence = 0;
    m_totalLength = -1;
    m_buffer.assign(kFrameCapacity, 0);
    m_fragmentNumbers.clear();
}

void FrameAssembler::Free() {
    m_inUse = false;
    m_fragments = 0;
    m_bytes = 0;
    m_totalLength = -1;
    // Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
    std::vector<uint8_t>().swap(m_buffer);
    std::vector<int>().swap(m_fragmentNumbers);
}

int FrameAssembler::AddFragment(const PacketIn& packet) {
    // Only Init gives the buffer its full size, so the size test also refuses a slot that was
    // never initialised or has been freed.
    if (!packet.HeaderTaken() || m_buffer.size() != static_cast<size_t>(kFrameCapacity)) return 0;
    const int total = packet.TotalLength();
    const int index = packet.FragmentIndex();
    const int length = packet.PayloadLength();
    const int offset = packet.PayloadOffset();

    // Every field below comes from the peer; each check keeps a copy inside the frame and
    // off the bytes another fragment owns.
    if (total <= 0 || total > kFrameCapacity) return 0;
    if (m_totalLength >= 0 && total != m_totalLength) return 0;
    // Rounds up: a total of 1200 gives 1759 / 560 = 3 fragments, at offsets 0, 560 and 1120 with
    // 560, 560 and 80 bytes.
    const int fragmentCount = (total + kFragmentPayloadBytes - 1) / kFragmentPayloadBytes;
    if (index >= fragmentCount) return 0;
    if (offset != index * kFragmentPayloadBytes) return 0;
    if (length != std::min(kFragmentPayloadBytes, total - offset)) return 0;
    if (std::find(m_fragmentNumbers.begin(), m_fragmentNumbers.end(), index) != m_fragmentNumbers.end()) return 0;

    // State changes only from here on, after the last check, so a refused fragment leaves the
    // frame as it was.
    m_fragmentNumbers.push_back(index);
    std::memcpy(m_buffer.data() + offset, packet.Payload(), static_cast<size_t>(length));
    m_bytes += length;
    m_fragments += 1;
    m_totalLength = total;
    m_inUse = true;
    return m_fragments == fragmentCount && m_bytes == total ? 1 : 0;
}
