// Reply inflation on zlib, bounded by an output cap.
#include "core/inflate.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// 15 window bits (32 KiB) plus 32: zlib and gzip headers are both recognised.
constexpr int kAutoHeaderWindowBits = 15 + 32;
constexpr size_t kInflateRoundBytes = 16384;

void Release(char** output, size_t* outputLength) {
    std::free(*output);
    *output = nullptr;
    *outputLength = 0;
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
    unsigned char work[kInflateRoundBytes];
    do {
        if (stream.avail_in == 0 && inputLeft > 0) {
            // avail_in is 32 bits wide; a larger input is handed over in pieces.
            uInt piece = static_cast<uInt>(std::min<size_t>(inputLeft, UINT_MAX));
            stream.next_in = const_cast<Bytef*>(next);
            stream.avail_in = piece;
            next += piece;
            inputLeft -= piece;
        }
        stream.next_out = work;
        stream.avail_out = kInflateRoundBytes;
        rc = inflate(&stream, Z_NO_FLUSH);
        if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_MEM_ERROR) {
            inflateEnd(&stream);
            *outputLength = total;
            return rc == Z_MEM_ERROR ? Z_MEM_ERROR : Z_DATA_ERROR;
        }
        size_t produced = kInflateRoundBytes - stream.avail_out;
        if (produced > outputCap - total) {
            // A small body that expands without end is an attack on our memory, not a reply.
            inflateEnd(&stream);
            Release(output, outputLength);
            return Z_DATA_ERROR;
        }
        if (produced > 0) {
            char* grown = static_cast<char*>(std::realloc(*output, total + produced));
            if (grown == nullptr) {
                inflateEnd(&stream);
                Release(output, outputLength);
                return Z_MEM_ERROR;
            }
            *output = grown;
            std::memcpy(*output + total, work, produced);
            total += produced;
        }
    } while (rc != Z_STREAM_END && (stream.avail_out == 0 || (stream.avail_in == 0 && inputLeft > 0)));

    inflateEnd(&stream);
    *outputLength = total;
    return rc == Z_STREAM_END ? Z_OK : Z_DATA_ERROR;
}
