/*
 * Pins the nine-byte header down to its bytes: version, two bytes of command, two of result, four
 * of body length, low byte first.
 */
#include "core/packet.h"

#include <gtest/gtest.h>

TEST(BuildPacket, FramesAnEmptyRequestInNineBytes) {
    // 2009 is 0x07D9, sent as D9 07. The explicit length keeps the zero bytes.
    EXPECT_EQ(BuildPacket(2009), std::string("\x02\xD9\x07\x00\x00\x00\x00\x00\x00", 9));
}

TEST(BuildPacket, PutsTheBodyBehindItsLength) {
    std::string packet = BuildPacket(510, "abc");
    // The literal is split because "abc" would otherwise be read as more hex digits.
    EXPECT_EQ(packet, std::string("\x02\xFE\x01\x00\x00\x03\x00\x00\x00" "abc", 12));
}

TEST(ReadCmdHeader, WidensTheResultAsASignedNumber) {
    struct Case { unsigned char low, high; int16_t result; };
    // 0xFF89 is 65417 unsigned, and minus 65536 gives -119.
    const Case cases[] = {{0x89, 0xFF, -119}, {0xFF, 0x7F, 32767}, {0x00, 0x80, -32768}, {0, 0, 0}};
    for (const Case& c : cases) {
        const char bytes[9] = {2, 0x01, 0x02, static_cast<char>(c.low), static_cast<char>(c.high), 5, 0, 0, 1};
        CMD_HEADER_T header = ReadCmdHeader(bytes);
        EXPECT_EQ(header.result, c.result);
        EXPECT_EQ(header.command, 0x0201);
        EXPECT_EQ(header.bodyLength, 0x01000005u);
    }
}

TEST(WriteCmdHeader, RoundTripsEveryField) {
    CMD_HEADER_T header{2, 6309, -15004, 0xFFFFFFFFu};
    char bytes[9];
    WriteCmdHeader(header, bytes);
    CMD_HEADER_T back = ReadCmdHeader(bytes);
    EXPECT_EQ(back.version, 2);
    EXPECT_EQ(back.command, 6309);
    EXPECT_EQ(back.result, -15004);
    EXPECT_EQ(back.bodyLength, 0xFFFFFFFFu);
}
