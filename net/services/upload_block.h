// The block arithmetic and the block packet (command 6202) of the upload transfer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr uint16_t kCmdUploadID = 6201;
inline constexpr uint16_t kCmdUploadBlock = 6202;       // also the final reply after the last block
inline constexpr uint16_t kCmdUploadBlockAck = 6203;
inline constexpr uint16_t kCmdUploadBlockRefused = 6204;
inline constexpr int kEventUploadPaused = 6205;
inline constexpr int kEventUploadCancelled = 6206;
inline constexpr int kEventLongLinkFailed = 4;
inline constexpr int kEventLongLinkLost = 70001;

inline constexpr int kResultNoUploadRows = 15102;      // an id reply without rows

inline constexpr uint32_t kUploadBlockSize = 10240;
// The file size travels as a decimal int and the file is held in memory whole.
inline constexpr int64_t kUploadFileSizeCap = 0x7FFFFFFF;
// Block body: upload id (u32), block number (u32), last flag (u8), data length (u32).
inline constexpr size_t kBlockPrefixSize = 13;

// size / 10,240, rounded up.
int UploadBlockCount(int64_t size);

// The number the last block carries: the block count, or 1 for an empty file, which
// still goes out as one last block of length 0.
int LastBlockNumber(int blockCount);

// A block number from the server or the resume file, held to 1 .. last block: a number
// outside the file (the file changed, or the server names a block that does not exist)
// must never become a negative length or an offset outside the file.
int KeepBlockInFile(int64_t block, int lastBlock);

// Writes the packet of one block into out (its buffer is reused from block to block):
// header, upload id, block number, last flag, data length, then the data at
// (block - 1) * 10,240 of the file: 10,240 bytes, or the rest of the file for the last.
void BuildBlockPacket(std::string& out, int32_t uploadId, int block, bool last, const std::string& file);
