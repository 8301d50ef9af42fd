// Reply inflation on zlib, bounded by an output cap.
#include "core/inflate.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace {

// 15 window bits (32 KiB) plus 32: zlib and gzip headers are both recognised.
constexpr int kAutoHeaderWindowBits = 15 + 32;
// The first output block; each further one doubles it, so a reply of n bytes costs
// about log2(n / 16 KiB) reallocations instead of one per 16 KiB.
constexpr size_t kFirstOutputBlock = 16384;

void Release(char** output, size_t* outputLength) {
    std::free(*output);
    *output = nullptr;
    *outputLength = 0;
}

// Hands back the unused end of the block; a failed shrink leaves the block as it was.
void Trim(char** output, size_t length, size_t capacity) {
    if (*output == nullptr || length == capacity || length == 0) return;
    if (char* trimmed = static_cast<char*>(std::realloc(*output, length))) *output = trimmed;
}

}  // namespace

int InflateBuffer(const void* input, size_t inputLength, char** output, size_t* outputLength, size_t outputCap) {
    if (output == nullptr || outputLength == nullptr) return Z_STREAM_ERROR;
    *output = nullptr;
    *outputLength = 0;

    z_stream stream{};
    int rc = inflateInit2(&stream, kAutoHeaderWindowBits);
    if (rc != Z_OK) return rc;

    const auto* next = static_cast<const Bytef*>(input);
    size_t inputLeft = inputLength;
    size_t total = 0;
    size_t capacity = 0;
    for (;;) {
        if (stream.avail_in == 0 && inputLeft > 0) {
            // avail_in is 32 bits wide; a larger input is handed over in pieces.
            uInt piece = static_cast<uInt>(std::min<size_t>(inputLeft, UINT_MAX));
            stream.next_in = const_cast<Bytef*>(next);
            stream.avail_in = piece;
            next += piece;
            inputLeft -= piece;
        }
        if (total == capacity && capacity == outputCap) {
            // The block is full at the cap: one more byte means a small body expanding
            // without end, an attack on our memory rather than a reply.
            unsigned char probe;
            stream.next_out = &probe;
            stream.avail_out = 1;
            rc = inflate(&stream, Z_NO_FLUSH);
            if (stream.avail_out == 0) {
                inflateEnd(&stream);
                Release(output, outputLength);
                return Z_DATA_ERROR;
            }
        } else {
            if (total == capacity) {
                size_t grown = capacity == 0 ? kFirstOutputBlock : capacity * 2;
                if (grown < capacity || grown > outputCap) grown = outputCap;
                char* block = static_cast<char*>(std::realloc(*output, grown));
                if (block == nullptr) {
                    inflateEnd(&stream);
                    Release(output, outputLength);
                    return Z_MEM_ERROR;
                }
                *output = block;
                capacity = grown;
            }
            uInt room = static_cast<uInt>(std::min<size_t>(capacity - total, UINT_MAX));
            stream.next_out = reinterpret_cast<Bytef*>(*output + total);
            stream.avail_out = room;
            rc = inflate(&stream, Z_NO_FLUSH);
            total += room - stream.avail_out;
        }
        if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_MEM_ERROR) break;
        if (rc == Z_STREAM_END) break;
        // Room left over with no input to come: the stream was cut short.
        if (rc != Z_OK || (stream.avail_out != 0 && stream.avail_in == 0 && inputLeft == 0)) break;
    }

    inflateEnd(&stream);
    if (rc == Z_MEM_ERROR) {
        Release(output, outputLength);
        return Z_MEM_ERROR;
    }
    Trim(output, total, capacity);
    *outputLength = total;
    return rc == Z_STREAM_END ? Z_OK : Z_DATA_ERROR;
}
