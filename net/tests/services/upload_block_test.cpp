// Block numbers and the block packet of the upload transfer.
#include "services/upload_block.h"

#include <gtest/gtest.h>

#include "core/packet.h"

// Checks the arithmetic that cuts a file into 10,240-byte blocks, and the bytes of one block
// packet, with no server or thread involved. The first test turns sizes into block counts, counts
// into last block numbers, and numbers named by a server into ones the file has. The second builds
// both packets of a two-block file and reads their fields back at fixed offsets.
TEST(UploadBlock, CountsBlocksAndKeepsServerNumbersInsideTheFile) {
    struct Count { int64_t size; int blocks; int last; };
    // A started block counts as whole, so 10241 bytes make 2; an empty file has 0 blocks, yet its
    // last block number is 1.
    const Count counts[] = {{0, 0, 1}, {1, 1, 1}, {10240, 1, 1}, {10241, 2, 2}, {20480, 2, 2}, {0x7FFFFFFF, 209716, 209716}};
    for (const Count& c : counts) {
        EXPECT_EQ(UploadBlockCount(c.size), c.blocks) << c.size;
        EXPECT_EQ(LastBlockNumber(c.blocks), c.last) << c.size;
    }
    struct Keep { int64_t block; int kept; };
    // The last entry needs the 64-bit parameter: narrowed to a signed 32-bit int it would become
    // -1 and be kept as 1 instead of 4.
    const Keep keeps[] = {{-1, 1}, {0, 1}, {1, 1}, {3, 3}, {4, 4}, {5, 4}, {0xFFFFFFFFll, 4}};
    for (const Keep& k : keeps) EXPECT_EQ(KeepBlockInFile(k.block, 4), k.kept) << k.block;
}

TEST(UploadBlock, AFullBlockPacketIs10262BytesAndTheLastCarriesTheRest) {
    std::string file(10240 + 3, '\0');
    // 199 does not divide 10240, so the second block starts with 91 where the first starts with 0,
    // and data from the wrong block shows.
    for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<char>(i % 199);
    std::string packet;
    BuildBlockPacket(packet, 77, 1, false, file);
    ASSERT_EQ(packet.size(), 10262u);
    CMD_HEADER_T header = ReadCmdHeader(packet.data());
    EXPECT_EQ(header.version, 2);
    EXPECT_EQ(header.command, 6202);
    // Four bytes each for id, block and length plus one for the last-block flag make 13; with
    // 10240 data bytes the body is 10253, and the 9-byte header brings the packet to 10262.
    EXPECT_EQ(header.bodyLength, 10253u);
    EXPECT_EQ(ReadLittleU32(packet.data() + 9), 77u);
    EXPECT_EQ(ReadLittleU32(packet.data() + 13), 1u);
    EXPECT_EQ(packet[17], 0);
    EXPECT_EQ(ReadLittleU32(packet.data() + 18), 10240u);
    EXPECT_EQ(packet.substr(22), file.substr(0, 10240));

    // The same string is used again, so its 10262 old bytes must be replaced, not appended to.
    BuildBlockPacket(packet, 77, 2, true, file);
    ASSERT_EQ(packet.size(), 22u + 3);
    EXPECT_EQ(packet[17], 1);
    EXPECT_EQ(ReadLittleU32(packet.data() + 18), 3u);
    EXPECT_EQ(packet.substr(22), file.substr(10240));
}
