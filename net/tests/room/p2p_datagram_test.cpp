/*
 * Pins down the 28-byte datagram header, the test for a well-formed datagram and the making of
 * socket addresses. The header is written field by field in little-endian order and read back from
 * the same bytes. A datagram passes if its version is 2, its payload is at most 560 bytes and the
 * length received is exactly 28 plus the payload field.
 */
#include "room/p2p_datagram.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <vector>

TEST(P2PDatagramHeader, WritesEveryFieldLittleEndianAtItsOffset) {
    P2P_PACKET_HEADER_T header;
    // The values are chosen so that from offset 2 to 25 each byte equals its offset minus one; a
    // field that is moved or has its bytes swapped breaks the run.
    header.kind = 0x0201;
    header.totalLength = 0x06050403;
    header.sequence = 0x0A090807;
    header.fragmentCount = 0x0C0B;
    header.totalLength16 = 0x0E0D;
    header.kindAgain = 0x100F;
    header.fragmentIndex = 0x1211;
    header.payloadLength = 0x1413;
    header.payloadOffset = 0x1615;
    header.lastFragment = 0x1817;
    uint8_t bytes[kP2PHeaderBytes];
    WriteP2PHeader(header, bytes);
    const std::vector<uint8_t> expected = {2,    0,    0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,
                                           0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12,
                                           0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0,    0};
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + kP2PHeaderBytes), expected);

    P2P_PACKET_HEADER_T read = ReadP2PHeader(bytes);
    EXPECT_EQ(read.sequence, header.sequence);
    EXPECT_EQ(read.totalLength, header.totalLength);
    EXPECT_EQ(read.payloadOffset, header.payloadOffset);
    EXPECT_EQ(read.lastFragment, header.lastFragment);
}

TEST(P2PDatagramHeader, TakesOnlyDatagramsWhoseLengthsAgreeWithWhatArrived) {
    // In the rows with 38 bytes there is room for a payload of 10, so 9 and 11 both fail: the
    // field must match exactly, not merely fit.
    struct Case { const char* name; int version; int payloadField; int received; bool wellFormed; };
    const Case cases[] = {
        {"header only", 2, 0, 28, true},
        {"full fragment", 2, 560, 588, true},
        {"shorter than a header", 2, 0, 27, false},
        {"another version", 3, 10, 38, false},
        {"payload field larger than what came", 2, 11, 38, false},
        {"payload field smaller than what came", 2, 9, 38, false},
        {"payload above 560", 2, 561, 589, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> datagram(static_cast<size_t>(c.received), 0);
        // A 27-byte buffer has no room for WriteP2PHeader, so it stays zero.
        if (c.received >= kP2PHeaderBytes) {
            P2P_PACKET_HEADER_T header;
            header.version = static_cast<uint8_t>(c.version);
            header.payloadLength = static_cast<uint16_t>(c.payloadField);
            WriteP2PHeader(header, datagram.data());
        }
        EXPECT_EQ(IsWellFormedDatagram(datagram.data(), c.received), c.wellFormed);
    }
    EXPECT_FALSE(IsWellFormedDatagram(nullptr, 28));
}

TEST(P2PDatagramAddress, MakesNetworkOrderAddressesFromHostOrder) {
    SockAddr address;
    MakeSockAddr(&address, 0x7F000001, 24801);
    EXPECT_EQ(address.sin_family, AF_INET);
    EXPECT_EQ(SockAddrToString(&address), "127.0.0.1:24801");
    SockAddr fromText = MakeSockAddr("192.168.1.20", 25801);
    EXPECT_EQ(SockAddrToString(&fromText), "192.168.1.20:25801");
    SockAddr notAnIP = MakeSockAddr("kns.example", 1);
    EXPECT_EQ(notAnIP.sin_addr.s_addr, INADDR_NONE);
}
