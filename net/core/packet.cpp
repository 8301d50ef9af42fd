/*
 * Converts the packet header between its struct and its nine wire bytes, and puts it in front of a
 * body. Bytes are placed one by one because the struct has padding in memory and the wire has
 * none. BuildPacket relies on WriteCmdHeader for the front of the string it returns.
 */
#include "core/packet.h"

void WriteCmdHeader(const CMD_HEADER_T& header, char* out) {
    auto* p = reinterpret_cast<unsigned char*>(out);
    // As unsigned, a negative result splits cleanly: -2 becomes 0xFFFE, sent as FE FF.
    const uint16_t result = static_cast<uint16_t>(header.result);
    p[0] = header.version;
    p[1] = static_cast<unsigned char>(header.command & 0xFF);
    p[2] = static_cast<unsigned char>(header.command >> 8);
    p[3] = static_cast<unsigned char>(result & 0xFF);
    p[4] = static_cast<unsigned char>(result >> 8);
    // Lowest byte first: a length of 300 is written as 2C 01 00 00.
    for (int i = 0; i < 4; ++i) p[5 + i] = static_cast<unsigned char>(header.bodyLength >> (8 * i));
}

CMD_HEADER_T ReadCmdHeader(const char* in) {
    const auto* p = reinterpret_cast<const unsigned char*>(in);
    CMD_HEADER_T header;
    header.version = p[0];
    header.command = static_cast<uint16_t>(p[1] | (p[2] << 8));
    // The bytes are joined as unsigned and then reinterpreted, so FE FF reads back as -2.
    header.result = static_cast<int16_t>(static_cast<uint16_t>(p[3] | (p[4] << 8)));
    header.bodyLength = ReadLittleU32(in + 5);
    return header;
}


std::string BuildPacket(uint16_t command, std::string_view body) {
    std::string packet(kCmdHeaderSize + body.size(), '\0');
    CMD_HEADER_T header;
    header.version = kPacketVersion;
    header.command = command;
    header.bodyLength = static_cast<uint32_t>(body.size());
    WriteCmdHeader(header, packet.data());
    packet.replace(kCmdHeaderSize, body.size(), body);
    return packet;
}
