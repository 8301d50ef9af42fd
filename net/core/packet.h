// The nine-byte header in front of every TCP packet of the library, and the packet builder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Wire layout, little-endian, packed: version (u8, always 2 when sent), command (u16),
// result (16-bit, signed when read), body length (u32).
struct CMD_HEADER_T {
    uint8_t version = 0;
    uint16_t command = 0;
    int16_t result = 0;
    uint32_t bodyLength = 0;
};

inline constexpr size_t kCmdHeaderSize = 9;
inline constexpr uint8_t kPacketVersion = 2;

// The largest reply body any service accepts; the server does not size our buffers.
inline constexpr uint32_t kReplyBodyCap = 64u * 1024 * 1024;

// Little-endian 32-bit fields of binary bodies (list headers, block prefixes); the
// caller has checked that four bytes are there.
inline uint32_t ReadLittleU32(const char* in) {
    const auto* b = reinterpret_cast<const unsigned char*>(in);
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
           (static_cast<uint32_t>(b[3]) << 24);
}
inline void WriteLittleU32(char* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(value >> (8 * i));
}

// Serialises a header into exactly nine bytes at out.
void WriteCmdHeader(const CMD_HEADER_T& header, char* out);

// Reads the nine bytes at in; the result is widened as a signed 16-bit number.
CMD_HEADER_T ReadCmdHeader(const char* in);

// The wire bytes of one request: header (version 2, the command, result 0, the body's
// length) followed by the body.
std::string BuildPacket(uint16_t command, std::string_view body = {});
