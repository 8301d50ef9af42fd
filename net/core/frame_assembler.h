// The receiving side of peer-to-peer frames: one received datagram split into header and
// payload (PacketIn), and the reassembly of one frame from its fragments (FrameAssembler).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

// Datagram layout: a 28-byte little-endian header, then at most 560 payload bytes.
inline constexpr int kP2PHeaderBytes = 28;
inline constexpr int kFragmentPayloadBytes = 560;
// No frame is larger; the sender splits nothing bigger.
inline constexpr int kFrameCapacity = 30000;

// One received datagram. data points at a buffer of capacity bytes that holds
// datagramLength received bytes; the PacketIn does not own it.
class PacketIn {
public:
    PacketIn(uint8_t* data, int datagramLength, int capacity)
        : m_data(data), m_datagramLength(datagramLength), m_capacity(capacity) {}
    virtual ~PacketIn() = default;

    // Copies the header out and moves the payload to the start of the buffer. 0 (nothing
    // changed) when there is no data, when fewer than 28 bytes arrived, when the received
    // length exceeds the buffer, or when it is not the header's payload length + 28.
    // datagramLength must be the number of bytes actually received, never a length taken
    // from the header.
    int TakeHeader();

    // Header fields, valid after TakeHeader returned 1.
    bool HeaderTaken() const { return m_headerTaken; }
    int TotalLength() const { return ReadU16(14); }
    int FragmentIndex() const { return ReadU16(18); }
    int PayloadLength() const { return ReadU16(20); }
    int PayloadOffset() const { return ReadU16(22); }
    const uint8_t* Payload() const { return m_data; }
    const std::array<uint8_t, kP2PHeaderBytes>& Header() const { return m_header; }

private:
    int ReadU16(int offset) const { return m_header[offset] | (m_header[offset + 1] << 8); }

    std::array<uint8_t, kP2PHeaderBytes> m_header{};
    uint8_t* m_data;
    int m_datagramLength;
    int m_capacity;
    bool m_headerTaken = false;
};

// The reassembly state of one frame. A fragment is taken only when it fits the frame its
// first fragment announced: fragment i sits at byte i x 560, i is below
// ceil(total / 560), it carries exactly the bytes of that place (560, or the rest in the
// last fragment), the total is the same in every fragment and at most 30,000, and i has
// not been taken yet. Anything else is dropped without a change, so a frame is complete
// only when every one of its fragments arrived and the buffer holds the whole frame.
class FrameAssembler {
public:
    // Empties the slot for a new frame: counters, sequence, fragment list and buffer.
    void Init();
    // Releases the buffer and the fragment list; AddFragment takes nothing until Init.
    void Free();
    // 1 when this fragment completed the frame, else 0. packet has had its header taken.
    int AddFragment(const PacketIn& packet);

    bool InUse() const { return m_inUse; }
    int Fragments() const { return m_fragments; }
    int Bytes() const { return m_bytes; }
    int FrameSequence() const { return m_frameSequence; }
    void SetFrameSequence(int sequence) { m_frameSequence = sequence; }
    // The frame being rebuilt; the first Bytes() bytes are the frame once it completed.
    const uint8_t* Data() const { return m_buffer.data(); }
    const std::vector<int>& FragmentNumbers() const { return m_fragmentNumbers; }

private:
    bool m_inUse = false;
    int m_fragments = 0;
    int m_bytes = 0;
    int m_frameSequence = 0;
    std::vector<uint8_t> m_buffer;          // kFrameCapacity bytes while initialised
    std::vector<int> m_fragmentNumbers;     // in arrival order
    int m_totalLength = -1;                 // announced by the first fragment taken; -1 before
};
