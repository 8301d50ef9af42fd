// The encoder against the real LAME and FFmpeg's decoder as the oracle.
#include "recording/mp3_encoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ffprobe.h"
#include "karvo/testing/fifo_reader.h"
#include "karvo/testing/temp_folder.h"

namespace {

constexpr uint32_t kRate = 44100;
constexpr long kMp3FrameSamples = 1152;

std::vector<int16_t> Sine(size_t frames, int channels, double hz) {
    std::vector<int16_t> samples(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
                static_cast<int16_t>(12000 * std::sin(2 * M_PI * hz * (c + 1) * static_cast<double>(i) / kRate));
    return samples;
}

void Put16(std::string& out, uint16_t v) { out.append({static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}); }
void Put32(std::string& out, uint32_t v) {
    Put16(out, static_cast<uint16_t>(v & 0xFFFF));
    Put16(out, static_cast<uint16_t>(v >> 16));
}

// A canonical 44-byte header, as the engine writes its WAV files.
std::string Wav(const std::vector<int16_t>& samples, uint16_t channels, uint16_t formatTag = 1, uint16_t bits = 16,
                uint32_t claimedDataBytes = UINT32_MAX) {
    uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
    std::string out = "RIFF";
    Put32(out, 36 + bytes);
    out += "WAVEfmt ";
    Put32(out, 16);
    Put16(out, formatTag);
    Put16(out, channels);
    Put32(out, kRate);
    Put32(out, kRate * channels * bits / 8);
    Put16(out, static_cast<uint16_t>(channels * bits / 8));
    Put16(out, bits);
    out += "data";
    Put32(out, claimedDataBytes == UINT32_MAX ? bytes : claimedDataBytes);
    out.append(reinterpret_cast<const char*>(samples.data()), bytes);
    return out;
}

void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The MP3 decoded by FFmpeg, in its own channel count; empty when it does not decode.
std::vector<int16_t> Decode(const TempFolder& folder, const std::string& mp3) {
    std::string raw = folder.File("decoded.raw");
    if (!media_test::RunTool({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", mp3, "-f", "s16le", raw})) return {};
    std::string bytes = FileText(raw);
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

double Rms(const std::vector<int16_t>& samples) {
    double sum = 0;
    for (int16_t s : samples) sum += static_cast<double>(s) * s;
    return samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

std::vector<std::wstring> g_messages;
void Remember(const wchar_t* text) { g_messages.emplace_back(text); }

class Mp3EncoderTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_messages.clear();
        SetMp3MessageSink(Remember);
    }
    void TearDown() override { SetMp3MessageSink(nullptr); }
    TempFolder folder;
};

TEST_F(Mp3EncoderTest, ChunkSizesFollowTheModes) {
    CMp3Encoder encoder;
    ASSERT_TRUE(encoder.IsLoaded());
    EXPECT_FALSE(encoder.LibraryVersion().empty());
    EXPECT_EQ(encoder.InitStream(kRate, CMp3Encoder::kModeMono), kMp3FrameSamples);
    EXPECT_EQ(encoder.InitStream(kRate, CMp3Encoder::kModeStereo), 2 * kMp3FrameSamples);
    EXPECT_EQ(encoder.InitStream(kRate, CMp3Encoder::kModeStereoHalfChunks), kMp3FrameSamples);
    // A rate MPEG audio does not have: the stream is refused, as a missing library is.
    EXPECT_EQ(encoder.InitStream(44101, CMp3Encoder::kModeMono), -1);
    EXPECT_TRUE(g_messages.empty());
}

// The voice key test's recording: mono, its data not a whole number of chunks. All of it
// comes back, at 128 kbit/s with CRC protection in every frame header.
TEST_F(Mp3EncoderTest, WavFileDecodesToItsOwnLength) {
    const size_t frames = kRate * 13 / 10 + 17;
    std::vector<int16_t> input = Sine(frames, 1, 440);
    WriteFile(folder.File("tone.wav"), Wav(input, 1));
    CMp3Encoder encoder;
    ASSERT_TRUE(encoder.EncodeWavFile(folder.File("tone.wav"), folder.File("tone.mp3")));
    EXPECT_EQ(encoder.Percent(), 100);

    auto probe = media_test::Probe(folder.File("tone.mp3"), "a");
    EXPECT_EQ(probe["codec_name"], "mp3");
    EXPECT_EQ(probe["sample_rate"], "44100");
    EXPECT_EQ(probe["channels"], "1");
    std::vector<int16_t> decoded = Decode(folder, folder.File("tone.mp3"));
    EXPECT_NEAR(static_cast<long>(decoded.size()), static_cast<long>(frames), kMp3FrameSamples);
    EXPECT_NEAR(Rms(decoded), Rms(input), Rms(input) * 0.1);

    std::string mp3 = FileText(folder.File("tone.mp3"));
    ASSERT_GT(mp3.size(), 4u);
    const auto* header = reinterpret_cast<const uint8_t*>(mp3.data());
    EXPECT_EQ(header[0], 0xFF);
    EXPECT_EQ(header[1] & 0xE0, 0xE0);
    EXPECT_EQ(header[1] & 0x01, 0) << "the protection bit says a CRC follows";
    EXPECT_EQ(header[2] >> 4, 9) << "128 kbit/s in MPEG-1 layer III";
}

// The ring tone's cut held in memory, stereo. Every chunk is encoded, the last whole one
// of an exact multiple and a buffer shorter than one chunk included.
TEST_F(Mp3EncoderTest, BufferDecodesToItsOwnLength) {
    const size_t cases[] = {kMp3FrameSamples / 2 * 40, kMp3FrameSamples / 2, 300};
    for (size_t frames : cases) {
        SCOPED_TRACE(frames);
        std::vector<int16_t> input = Sine(frames, 2, 330);
        CMp3Encoder encoder;
        ASSERT_TRUE(encoder.EncodeBuffer(input.data(), static_cast<uint32_t>(input.size() * 2), kRate, folder.File("ring.mp3")));
        EXPECT_EQ(encoder.Percent(), 100);
        EXPECT_EQ(media_test::Probe(folder.File("ring.mp3"), "a")["channels"], "2");
        std::vector<int16_t> decoded = Decode(folder, folder.File("ring.mp3"));
        EXPECT_NEAR(static_cast<long>(decoded.size() / 2), static_cast<long>(frames), kMp3FrameSamples);
        EXPECT_NEAR(Rms(decoded), Rms(input), Rms(input) * 0.15);
    }
}

TEST_F(Mp3EncoderTest, BadWavFilesFailCleanly) {
    std::vector<int16_t> samples = Sine(kRate / 2, 1, 440);
    std::string good = Wav(samples, 1);
    struct Case {
        const char* name;
        std::string bytes;
        bool writesFrames;   // what was there before the fault is kept
    } cases[] = {
        {"float samples", Wav(samples, 1, 3, 32), false},
        {"8-bit samples", Wav(samples, 1, 1, 8), false},
        {"not RIFF", "RIFX" + good.substr(4), false},
        {"header cut short", good.substr(0, 30), false},
        {"data cut short", good.substr(0, good.size() / 2), true},
        {"empty file", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(folder.File("bad.wav"), c.bytes);
        std::filesystem::remove(folder.File("bad.mp3"));
        CMp3Encoder encoder;
        EXPECT_FALSE(encoder.EncodeWavFile(folder.File("bad.wav"), folder.File("bad.mp3")));
        std::error_code error;
        auto size = std::filesystem::file_size(folder.File("bad.mp3"), error);
        EXPECT_EQ(!error && size > 0, c.writesFrames);
    }
    CMp3Encoder encoder;
    EXPECT_FALSE(encoder.EncodeWavFile(folder.File("missing.wav"), folder.File("missing.mp3")));
    EXPECT_FALSE(std::filesystem::exists(folder.File("missing.mp3")));
    // A pipe in the recording's place is refused at once, not waited on.
    bool piped = true;
    EXPECT_TRUE(karvo::testing::ReturnsWithoutAWriter(folder.File("pipe.wav"), [&] {
        piped = encoder.EncodeWavFile(folder.File("pipe.wav"), folder.File("pipe.mp3"));
    }));
    EXPECT_FALSE(piped);
    EXPECT_FALSE(std::filesystem::exists(folder.File("pipe.mp3")));
}

// Chunks are padded to an even size: an odd-sized format chunk and an odd-sized chunk
// before the data are each followed by a pad byte, which the walk to the data skips.
TEST_F(Mp3EncoderTest, OddSizedChunksAreSkippedWithTheirPadByte) {
    std::vector<int16_t> samples = Sine(kRate / 2, 1, 440);
    const std::string good = Wav(samples, 1);
    std::string oddFormat = good.substr(0, 16);
    Put32(oddFormat, 17);
    oddFormat += good.substr(20, 16) + '\x01' + '\0' + good.substr(36);
    std::string oddList = good.substr(0, 36) + "LIST";
    Put32(oddList, 3);
    oddList += std::string("abc") + '\0' + good.substr(36);
    for (const std::string* bytes : {&oddFormat, &oddList}) {
        SCOPED_TRACE(bytes == &oddFormat ? "format chunk" : "list chunk");
        WriteFile(folder.File("odd.wav"), *bytes);
        CMp3Encoder encoder;
        ASSERT_TRUE(encoder.EncodeWavFile(folder.File("odd.wav"), folder.File("odd.mp3")));
        std::vector<int16_t> decoded = Decode(folder, folder.File("odd.mp3"));
        EXPECT_NEAR(static_cast<long>(decoded.size()), static_cast<long>(samples.size()), kMp3FrameSamples);
    }
}

// Without the library the member is told once, and each encoding leaves an empty file and
// says it failed.
TEST_F(Mp3EncoderTest, MissingLibraryLeavesEmptyFiles) {
    CMp3Encoder encoder("libkarvo-no-such-encoder.so");
    EXPECT_FALSE(encoder.IsLoaded());
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0], L"Lame dll 加载失败!");
    EXPECT_EQ(encoder.InitStream(kRate, CMp3Encoder::kModeMono), -1);

    std::vector<int16_t> samples = Sine(kRate / 4, 2, 440);
    WriteFile(folder.File("in.wav"), Wav(samples, 2));
    EXPECT_FALSE(encoder.EncodeWavFile(folder.File("in.wav"), folder.File("a.mp3")));
    EXPECT_FALSE(encoder.EncodeBuffer(samples.data(), static_cast<uint32_t>(samples.size() * 2), kRate, folder.File("b.mp3")));
    for (const char* name : {"a.mp3", "b.mp3"}) EXPECT_EQ(std::filesystem::file_size(folder.File(name)), 0u) << name;

    CMp3Encoder refusing;
    EXPECT_FALSE(refusing.EncodeBuffer(samples.data(), static_cast<uint32_t>(samples.size() * 2), 12345, folder.File("c.mp3")));
    EXPECT_EQ(std::filesystem::file_size(folder.File("c.mp3")), 0u);
}

}  // namespace
