// Serialising the peer-to-peer datagram header and building the registration datagram.
#include "room/p2p_datagram.h"

#include <arpa/inet.h>

#include <chrono>
#include <cstring>

#include "core/packet.h"
#include "core/request_body.h"

namespace {

// Low byte first whatever the host's own order is: 560 (0x0230) goes out as 0x30, 0x02. Nothing
// checks the offset, so the caller must supply the room.
void PutU16(uint8_t* out, int offset, uint16_t value) {
    out[offset] = static_cast<uint8_t>(value);
    out[offset + 1] = static_cast<uint8_t>(value >> 8);
}

void PutU32(uint8_t* out, int offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Undoes PutU16: 0x30, 0x02 gives 0x30 + 0x200 = 560. The bytes are widened to int first, so the
// shift loses nothing.
uint16_t GetU16(const uint8_t* in, int offset) {
    return static_cast<uint16_t>(in[offset] | (in[offset + 1] << 8));
}

uint32_t GetU32(const uint8_t* in, int offset) {
    uint32_t value = 0;
    // Starts with the highest byte, which the three later shifts carry up to its place.
    for (int i = 3; i >= 0; --i) value = (value << 8) | in[offset + i];
    return value;
}

}  // namespace

int64_t P2PPingClockNs() {
    // The steady clock has an arbitrary start, so only the difference of two readings on the same
    // machine means anything.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Written field by field, so neither host byte order nor struct padding reaches the wire. The last
// field ends at 26 + 2 = 28, the room that out must have. ReadP2PHeader mirrors these offsets;
// change both together.
void WriteP2PHeader(const P2P_PACKET_HEADER_T& header, uint8_t* out) {
    out[0] = header.version;
    out[1] = header.reserved1;
    PutU16(out, 2, header.kind);
    PutU32(out, 4, header.totalLength);
    PutU32(out, 8, header.sequence);
    PutU16(out, 12, header.fragmentCount);
    PutU16(out, 14, header.totalLength16);
    PutU16(out, 16, header.kindAgain);
    PutU16(out, 18, header.fragmentIndex);
    PutU16(out, 20, header.payloadLength);
    PutU16(out, 22, header.payloadOffset);
    PutU16(out, 24, header.lastFragment);
    PutU16(out, 26, header.reserved2);
}

P2P_PACKET_HEADER_T ReadP2PHeader(const uint8_t* in) {
    P2P_PACKET_HEADER_T header;
    header.version = in[0];
    header.reserved1 = in[1];
    header.kind = GetU16(in, 2);
    header.totalLength = GetU32(in, 4);
    header.sequence = GetU32(in, 8);
    header.fragmentCount = GetU16(in, 12);
    header.totalLength16 = GetU16(in, 14);
    header.kindAgain = GetU16(in, 16);
    header.fragmentIndex = GetU16(in, 18);
    header.payloadLength = GetU16(in, 20);
    header.payloadOffset = GetU16(in, 22);
    header.lastFragment = GetU16(in, 24);
    header.reserved2 = GetU16(in, 26);
    return header;
}

bool IsWellFormedDatagram(const uint8_t* data, int received) {
    // This check comes first because the reads at offsets 0 and 20 need a whole header in place.
    if (data == nullptr || received < kP2PHeaderBytes || received > kP2PDatagramCap) return false;
    if (data[0] != kP2PVersion) return false;
    int payloadLength = GetU16(data, 20);
    // 588 bytes pass only with an announced payload of 560, and a bare header of 28 only with 0. A
    // cut or padded datagram is refused.
    return payloadLength <= kFragmentPayloadBytes && payloadLength + kP2PHeaderBytes == received;
}

std::string BuildRegistrationDatagram(uint16_t command, const std::wstring& sessionText, const std::string& lanIP,
                                      uint16_t lanPort) {
    std::string body = RequestBody()
                           .AddTextW("SessionId", sessionText)
                           .AddText("LANIP", lanIP)
                           .AddInt("LANPORT", lanPort)
                           .Dump();
    return BuildPacket(command, body);
}
