/*
 * Compresses test data with zlib, feeds it to InflateBuffer and checks the return code, the text
 * and whether the output pointer is null. Deflate and ReplyLikeText make the smaller inputs, and
 * ZeroStream makes inputs that expand about a thousandfold. Inflate wraps the call, copies the
 * result into an Inflated value and lets go of the raw buffer. The last test calls InflateBuffer
 * directly in a child process, whose address space it limits.
 */
#include "core/inflate.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <unistd.h>

#include "karvo/testing/peak_memory.h"

namespace {

// Compresses data as a zlib stream (windowBits 15) or a gzip member (31).
std::string Deflate(const std::string& data, int windowBits, const std::string& dictionary = "") {
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    if (!dictionary.empty())
        deflateSetDictionary(&stream, reinterpret_cast<const Bytef*>(dictionary.data()), static_cast<uInt>(dictionary.size()));
    // The bound is asked for once the stream is set up, because it depends on the settings. With
    // that much room a single Z_FINISH call can write the whole stream, so anything but
    // Z_STREAM_END is a failure.
    std::string out(deflateBound(&stream, data.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Text that compresses like a reply but not to nothing.
std::string ReplyLikeText(size_t length) {
    // The fixed seed gives the same text on every run, so a failure can be repeated. Whole
    // elements are appended until there is enough, then the text is cut to exactly `length`,
    // possibly inside an element.
    std::string text;
    uint32_t seed = 12345;
    while (text.size() < length) {
        seed = seed * 1103515245 + 12345;
        text += "<ITEM ID=\"" + std::to_string(seed % 100000) + "\" NAME=\"song " + std::to_string(seed >> 20) + "\"/>";
    }
    text.resize(length);
    return text;
}

// A valid zlib stream of `mebibytes` MiB of zeros, about 1 KiB per MiB. Built from one
// compressed MiB: after a full flush deflate starts afresh and byte-aligned, so every
// further MiB compresses to the same bytes.
std::string ZeroStream(size_t mebibytes) {
    const std::string zeros(1 << 20, '\0');
    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    auto compressChunk = [&](int flush, size_t length) {
        // A MiB of zeros needs only about 1 KiB, so a flush ends with room to spare. A full buffer
        // could mean that output was still pending, and the chunk would be incomplete.
        std::string out(4 * 1024 + 64, '\0');
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        stream.avail_in = static_cast<uInt>(length);
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = static_cast<uInt>(out.size());
        deflate(&stream, flush);
        out.resize(out.size() - stream.avail_out);
        return out;
    };
    std::string stream0 = compressChunk(Z_FULL_FLUSH, zeros.size());   // with the zlib header
    std::string repeated = compressChunk(Z_FULL_FLUSH, zeros.size());
    // A third chunk is compared with the second to prove that the chunks really repeat before
    // copies of one stand in for the rest.
    EXPECT_EQ(compressChunk(Z_FULL_FLUSH, zeros.size()), repeated);
    deflateEnd(&stream);

    std::string out = stream0;
    // Counting starts at 1 because stream0 already holds the first MiB, so `mebibytes` must be at
    // least 1.
    for (size_t i = 1; i < mebibytes; ++i) out += repeated;
    out += std::string("\x03\x00", 2);   // a final, empty fixed-code block
    // Adler-32 of n zero bytes: a stays 1, b grows by 1 per byte.
    uint32_t adler = static_cast<uint32_t>(((mebibytes << 20) % 65521) << 16 | 1);
    // The checksum goes out with its highest byte first, as zlib streams need. For 4 MiB, 4194304
    // % 65521 is 960, or 0x03C0, so the bytes are 03 C0 00 01.
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((adler >> shift) & 0xFF);
    return out;
}

struct Inflated {
    int rc;
    std::string text;
    bool outputNull;
};

Inflated Inflate(const std::string& input, size_t cap = kInflateOutputCap) {
    char* output = nullptr;
    // A starting length that no test expects shows up in the result if InflateBuffer leaves it
    // unset: with a null output the text becomes that many question marks, and a check for size 0
    // fails.
    size_t length = 12345;
    int rc = InflateBuffer(input.data(), input.size(), &output, &length, cap);
    // As a local, the owner is destroyed only after the return expression has copied the text out
    // of the buffer.
    InflatedBlock owned(output);
    return {rc, output ? std::string(output, length) : std::string(length, '?'), output == nullptr};
}

}  // namespace

TEST(InflateBuffer, GivesTheSameTextForZlibAndGzipAtEveryRoundBoundary) {
    // The lengths lie just below, at and just above 16384, and at twice that. Length 0 must still
    // succeed, and 100000 ends partway through a round of that size (6 * 16384 = 98304).
    for (size_t length : {size_t(0), size_t(1), size_t(16383), size_t(16384), size_t(16385), size_t(32768), size_t(100000)}) {
        SCOPED_TRACE(length);
        const std::string text = ReplyLikeText(length);
        for (int windowBits : {15, 31}) {
            Inflated result = Inflate(Deflate(text, windowBits));
            EXPECT_EQ(result.rc, Z_OK);
            EXPECT_EQ(result.text.size(), length);
            EXPECT_TRUE(result.text == text);
        }
    }
}

TEST(InflateBuffer, RefusesInputThatIsNotAWholeStream) {
    const std::string text = ReplyLikeText(50000);
    const std::string zlib = Deflate(text, 15);
    struct Case { const char* name; std::string input; };
    // The corrupt case keeps the two-byte zlib header, then its 0xFF bytes open with a reserved
    // block type. The dictionary case is a well-formed stream, but inflating it needs a dictionary
    // that InflateBuffer is not given.
    const Case cases[] = {
        {"empty", ""},
        {"plain XML", "<?xml version=\"1.0\"?><ROOT><ITEM ID=\"1\"/></ROOT>"},
        {"corrupt after the header", zlib.substr(0, 2) + std::string(64, '\xFF')},
        {"needs a dictionary", Deflate(text, 15, "<ITEM ID=")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Inflate(c.input).rc, Z_DATA_ERROR);
    }
}

TEST(InflateBuffer, KeepsWhatWasProducedFromATruncatedStream) {
    const std::string text = ReplyLikeText(200000);
    const std::string zlib = Deflate(text, 15);

    // Without its checksum every byte is there, but the stream did not end properly.
    Inflated noTrailer = Inflate(zlib.substr(0, zlib.size() - 4));
    // Failure and text come back together here, unlike output over the cap, which is dropped. A
    // caller must look at the code to know the text may be incomplete.
    EXPECT_EQ(noTrailer.rc, Z_DATA_ERROR);
    EXPECT_TRUE(noTrailer.text == text);

    Inflated half = Inflate(zlib.substr(0, zlib.size() / 2));
    EXPECT_EQ(half.rc, Z_DATA_ERROR);
    EXPECT_GT(half.text.size(), 0u);
    EXPECT_LT(half.text.size(), text.size());
    // How much text half a stream yields depends on the compression, so the result's own length
    // picks the prefix to compare.
    EXPECT_TRUE(half.text == text.substr(0, half.text.size()));
}

TEST(InflateBuffer, RefusesOutputBeyondTheCapAndReleasesIt) {
    struct Case { const char* name; std::string input; size_t cap; int rc; size_t length; };
    const std::string text = ReplyLikeText(16384);
    // The cap is inclusive: 16384 bytes pass with a cap of 16384 and fail with 16383.
    const Case cases[] = {
        {"exactly at the cap", Deflate(text, 15), 16384, Z_OK, 16384},
        {"one byte over the cap", Deflate(text, 15), 16383, Z_DATA_ERROR, 0},
        {"4 MiB from about 4 KiB, 1 MiB cap", ZeroStream(4), 1 << 20, Z_DATA_ERROR, 0},
        {"3 MiB within the default cap", ZeroStream(3), kInflateOutputCap, Z_OK, 3u << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Inflated result = Inflate(c.input, c.cap);
        EXPECT_EQ(result.rc, c.rc);
        EXPECT_EQ(result.text.size(), c.length);
        // Null can be derived from the length because each successful case here has some output.
        EXPECT_EQ(result.outputNull, c.length == 0);
    }
}

TEST(InflateBuffer, RefusesAOneGibibyteBombAtTheDefaultCapHoldingNoMoreThanTheCap) {
    const std::string bomb = ZeroStream(1024);
    ASSERT_LT(bomb.size(), 2u << 20);
    // Measuring begins after the bomb is built, so the work of building it comes before.
    PeakMemory peak;
    Inflated result = Inflate(bomb);
    EXPECT_EQ(result.rc, Z_DATA_ERROR);
    EXPECT_TRUE(result.outputNull);
    EXPECT_EQ(result.text.size(), 0u);
    // The output stops at the 64 MiB cap (a buffer and its grown copy at most), far
    // below the gibibyte the bomb would become.
    if (peak.Available()) {
        EXPECT_LT(peak.GrowthBytes(), 400u << 20);
    }
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The predefined macros and __has_feature are two ways for a compiler to report a sanitizer. The
// feature test sits in a nested #if because a preprocessor without __has_feature could not parse
// the call in the same condition.
#define KARVO_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KARVO_SANITIZED 1
#endif
#endif

TEST(InflateBuffer, ReleasesTheOutputWhenMemoryRunsOut) {
#ifdef KARVO_SANITIZED
    GTEST_SKIP() << "a limited address space breaks the sanitizer's shadow memory";
#else
    // In this style the child starts the test binary again and runs this test up to the exit
    // statement, so the address limit never touches the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string bomb = ZeroStream(512);
    // With the cap at SIZE_MAX only memory can stop the output: 512 MiB cannot fit in 64 MiB of
    // extra room. The child reports through its exit code alone, and 0 needs the memory error, a
    // null output and a cleared length together.
    EXPECT_EXIT(
        {
            // Leave the process 64 MiB more address space than it uses now.
            long pages = 0;
            std::ifstream("/proc/self/statm") >> pages;
            rlimit limit{};
            limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (64u << 20);
            setrlimit(RLIMIT_AS, &limit);
            char* output = nullptr;
            size_t length = 1;
            int rc = InflateBuffer(bomb.data(), bomb.size(), &output, &length, SIZE_MAX);
            std::_Exit(rc == Z_MEM_ERROR && output == nullptr && length == 0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
#endif
}
