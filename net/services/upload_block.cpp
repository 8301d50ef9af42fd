// Block numbers and block packets of the upload transfer.
#include "services/upload_block.h"

#include <algorithm>
#include <cstring>

#include "core/packet.h"

int UploadBlockCount(int64_t size) {
    if (size <= 0) return 0;
    // Adding 10,239 before the division rounds up: 10,240 bytes give 1 block, 10,241 give 2. The
    // sum is done in 64 bits, so a size at the cap cannot overflow it.
    return static_cast<int>((size + kUploadBlockSize - 1) / kUploadBlockSize);
}

int LastBlockNumber(int blockCount) { return std::max(blockCount, 1); }

int KeepBlockInFile(int64_t block, int lastBlock) {
    if (block < 1) return 1;
    // Compared in 64 bits before the cast below, so a u32 above the int range ends at the last
    // block and not as a negative number.
    if (block > lastBlock) return lastBlock;
    return static_cast<int>(block);
}

void BuildBlockPacket(std::string& out, int32_t uploadId, int block, bool last, const std::string& file) {
    // Block numbers start at 1, and a block of 0 would wrap this unsigned product. Block 3 starts
    // at byte 20,480; as the last block of a 25,000-byte file it carries the remaining 4,520.
    const size_t offset = static_cast<size_t>(block - 1) * kUploadBlockSize;
    const size_t available = offset < file.size() ? file.size() - offset : 0;
    const size_t length = last ? available : std::min<size_t>(available, kUploadBlockSize);

    CMD_HEADER_T header;
    header.version = kPacketVersion;
    header.command = kCmdUploadBlock;
    header.bodyLength = static_cast<uint32_t>(kBlockPrefixSize + length);
    out.resize(kCmdHeaderSize + kBlockPrefixSize + length);
    char* p = out.data();
    WriteCmdHeader(header, p);
    p += kCmdHeaderSize;
    WriteLittleU32(p, static_cast<uint32_t>(uploadId));
    WriteLittleU32(p + 4, static_cast<uint32_t>(block));
    p[8] = last ? 1 : 0;
    WriteLittleU32(p + 9, static_cast<uint32_t>(length));
    if (length > 0) std::memcpy(p + kBlockPrefixSize, file.data() + offset, length);
}
