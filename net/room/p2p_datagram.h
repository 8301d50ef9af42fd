// The wire form of peer-to-peer datagrams: the 28-byte header in front of every fragment,
// the ping payload, and the UDP registration datagram sent to the KNS server.
#pragma once

#include <cstdint>
#include <string>

#include "core/frame_assembler.h"
#include "core/sock_addr.h"

inline constexpr uint8_t kP2PVersion = 2;
// The largest datagram: a full fragment behind its header.
inline constexpr int kP2PDatagramCap = kP2PHeaderBytes + kFragmentPayloadBytes;   // 588

// Datagram kinds below this are the channel's own control datagrams; the rest are the
// caller's frame kinds.
inline constexpr int kP2PControlKindLimit = 200;
inline constexpr uint16_t kP2PKindPing = 103;
inline constexpr uint16_t kP2PKindPingAnswer = 104;

// Ping payload: send count (u32), two u32 zeros, the sender's clock (u64, ns).
inline constexpr int kP2PPingPayloadBytes = 20;
// The sender's clock of a ping: nanoseconds of the monotonic clock.
int64_t P2PPingClockNs();

// UDP registration commands of the two channels.
inline constexpr uint16_t kCmdUdpRegisterVideo = 1014;
inline constexpr uint16_t kCmdUdpRegisterAudio = 1015;
// A registration datagram longer than this is not kept.
inline constexpr size_t kRegistrationDatagramCap = 512;

// Little-endian and packed on the wire; see WriteP2PHeader for the offsets.
struct P2P_PACKET_HEADER_T {
    uint8_t version = kP2PVersion;
    uint8_t reserved1 = 0;
    uint16_t kind = 0;
    uint32_t totalLength = 0;
    uint32_t sequence = 0;
    uint16_t fragmentCount = 0;
    uint16_t totalLength16 = 0;    // low 16 bits of totalLength
    uint16_t kindAgain = 0;
    uint16_t fragmentIndex = 0;
    uint16_t payloadLength = 0;
    uint16_t payloadOffset = 0;
    uint16_t lastFragment = 0;     // 1 in the last fragment of a frame of two or more
    uint16_t reserved2 = 0;
};

// Offsets: 0 version, 1 reserved, 2 kind, 4 total, 8 sequence, 12 fragment count,
// 14 total (16 bits), 16 kind, 18 index, 20 payload length, 22 offset, 24 last, 26 reserved.
void WriteP2PHeader(const P2P_PACKET_HEADER_T& header, uint8_t* out);
// Reads the 28 bytes at in (the caller has checked that they arrived).
P2P_PACKET_HEADER_T ReadP2PHeader(const uint8_t* in);

// True when the received bytes form a datagram the receiver takes apart: at least a
// header, version 2, a payload of at most 560 bytes and exactly as many bytes as the
// header announces.
bool IsWellFormedDatagram(const uint8_t* data, int received);


// CMD_HEADER_T with the command, then ROOT/ITEM with SessionId (UTF-8), LANIP and
// LANPORT (decimal).
std::string BuildRegistrationDatagram(uint16_t command, const std::wstring& sessionText, const std::string& lanIP,
                                      uint16_t lanPort);
