// Throughput of reply inflation (against the least a zlib loop must do for the same
// input) and of Base64 both ways.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/base64.h"
#include "core/inflate.h"

namespace {

constexpr size_t kReplyBytes = 1 << 20;

// The fixed seed gives the same text on each run, and unsigned overflow simply wraps. The first
// step gives 1025555898, hence ID 555898, song 15648, singer 1077 and the date 2012-04-18. The
// varying numbers keep the text from being one repeated row, which would compress far better than
// a real list.
std::string XmlLikeText(size_t length) {
    std::string text = "<?xml version=\"1.0\"?><ROOT>";
    uint32_t seed = 7;
    while (text.size() < length) {
        seed = seed * 1664525 + 1013904223;
        text += "<ITEM ID=\"" + std::to_string(seed % 1000000) + "\" SONGNAME=\"song " + std::to_string(seed >> 16) +
                "\" SINGER=\"singer " + std::to_string((seed >> 8) % 5000) + "\" TIME=\"2012-0" +
                std::to_string(seed % 9 + 1) + "-1" + std::to_string(seed % 10) + "\"/>";
    }
    // The cut to the exact length usually falls inside an item, so the text is good for sizes and
    // not for an XML parser.
    text.resize(length);
    return text;
}

const std::string& CompressedReply() {
    // Built once, on the first call. The benchmarks call this before their loops, so compression
    // is not timed.
    static const std::string compressed = [] {
        std::string text = XmlLikeText(kReplyBytes);
        // compressBound gives room for the worst case; compress2 then overwrites length with the
        // size really used, and the string is cut to it.
        uLongf length = compressBound(text.size());
        std::string out(length, '\0');
        compress2(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(text.data()),
                  text.size(), Z_DEFAULT_COMPRESSION);
        out.resize(length);
        return out;
    }();
    return compressed;
}

void BM_InflateBuffer(benchmark::State& state) {
    const std::string& input = CompressedReply();
    for (auto _ : state) {
        char* output = nullptr;
        size_t length = 0;
        int rc = InflateBuffer(input.data(), input.size(), &output, &length);
        // The wrapper is made within the pass, so handling the output block is part of the
        // measured time, as malloc and free are in the bare loop.
        InflatedBlock owned(output);
        if (rc != Z_OK || length != kReplyBytes) state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(output);
    }
    // Both inflate benchmarks count inflated bytes, so their rates can be compared directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * kReplyBytes);
}
BENCHMARK(BM_InflateBuffer);

// The least work for the same result: the output size known beforehand, one block, and
// zlib writing straight into it.
void BM_BareZlibInflate(benchmark::State& state) {
    const std::string& input = CompressedReply();
    for (auto _ : state) {
        char* output = static_cast<char*>(std::malloc(kReplyBytes));
        z_stream stream{};
        // 15 is the largest window, 32 KiB, and adding 32 makes zlib accept either a zlib or a
        // gzip header.
        inflateInit2(&stream, 15 + 32);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
        stream.avail_in = static_cast<uInt>(input.size());
        stream.next_out = reinterpret_cast<Bytef*>(output);
        stream.avail_out = static_cast<uInt>(kReplyBytes);
        int rc;
        // Z_OK means there is more to do. Anything else ends the loop, and only Z_STREAM_END
        // counts as success.
        do rc = inflate(&stream, Z_NO_FLUSH);
        while (rc == Z_OK);
        inflateEnd(&stream);
        if (rc != Z_STREAM_END) state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(output);
        std::free(output);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kReplyBytes);
}
BENCHMARK(BM_BareZlibInflate);

void BM_Base64Encode(benchmark::State& state) {
    const std::string data = XmlLikeText(64 * 1024);
    for (auto _ : state) benchmark::DoNotOptimize(Base64Encode(data.data(), data.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
BENCHMARK(BM_Base64Encode);

void BM_Base64Decode(benchmark::State& state) {
    const std::string data = XmlLikeText(64 * 1024);
    const std::string text = Base64Encode(data.data(), data.size());
    for (auto _ : state) benchmark::DoNotOptimize(Base64Decode(text));
    // The rate counts decoded bytes, not Base64 characters: 65536 bytes are 87384 characters
    // without line breaks.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
BENCHMARK(BM_Base64Decode);

}  // namespace
