/*
 * Checks reading and writing of wave data: ReadWave on bytes held in memory, ReadWaveFile and
 * WriteWaveFile on files in a temporary folder. The inputs are put together from wave_bytes
 * pieces, whose announced sizes may differ from the bytes present. Sample bytes count upwards, so
 * a lost or misplaced byte shows in the comparison. Bytes that are no PCM wave still give a
 * LoadedWave, with pcm false and no data.
 */
#include "wave_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

#include "karvo/testing/temp_folder.h"
#include "wave_bytes.h"

namespace karvo::wave {
namespace {

using namespace wave_bytes;

LoadedWave ReadBytes(const std::string& bytes, size_t cap = kWaveDataCap) {
    MemorySource source({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    return ReadWave(source, cap);
}

std::string DataOf(const LoadedWave& wave) { return std::string(wave.data.begin(), wave.data.end()); }

TEST(ReadWave, KeepsTheRecordsAndJoinsEveryDataChunkInFileOrder) {
    const std::string a = Samples(40, 0), b = Samples(24, 100);
    const Format format{1, 2, 22050, 16, 18};
    // The LIST chunk holds nine bytes and Chunk adds no padding, so the second data chunk starts
    // at an odd offset; a reader that stepped over a pad byte here would miss it.
    LoadedWave wave = ReadBytes(Riff(FormatChunk(format) + Chunk("data", a) + Chunk("LIST", Samples(9)) +
                                     Chunk("data", b)));
    EXPECT_TRUE(wave.pcm);
    EXPECT_EQ(std::memcmp(wave.riff.chunkId, "RIFF", 4), 0);
    EXPECT_EQ(std::memcmp(wave.format.chunkId, "fmt ", 4), 0);
    EXPECT_EQ(wave.format.chunkSize, 18u);
    EXPECT_EQ(wave.format.channels, 2);
    EXPECT_EQ(wave.format.sampleRate, 22050u);
    EXPECT_EQ(wave.format.byteRate, 88200u);
    EXPECT_EQ(wave.format.blockAlign, 4);
    EXPECT_EQ(wave.format.bitsPerSample, 16);
    EXPECT_EQ(DataOf(wave), a + b);
}

TEST(ReadWave, HostileFilesGiveOnlyTheBytesReallyThere) {
    const std::string a = Samples(32), b = Samples(20, 50);
    const std::string format = FormatChunk(Format{});
    struct Case {
        const char* what;
        std::string bytes;
        bool pcm;
        std::string data;
    };
    // A file can be PCM and still have no data, since pcm depends on the form and the format
    // chunk. The cut at byte 30 leaves 10 of the 16 format bytes, after 12 of RIFF header and 8 of
    // chunk header. A size of 0xFFFFFFFF added to a 32-bit position would wrap round, so the real
    // end of the bytes has to be the limit.
    const Case cases[] = {
        {"empty", "", false, ""},
        {"cut in the RIFF header", std::string("RIFF\x10\0", 6), false, ""},
        {"RIFF header only", Riff(""), false, ""},
        {"cut in the format record", Riff(format).substr(0, 30), false, ""},
        {"not a WAVE form", Riff(format + Chunk("data", a), "AVI "), false, ""},
        {"float samples", Riff(FormatChunk(Format{3, 2, 8000, 32}) + Chunk("data", a)), false, ""},
        {"format chunk of another id", Riff(Chunk("fxt ", Samples(16)) + Chunk("data", a)), false, ""},
        {"no data chunk", Riff(format), true, ""},
        {"cut in a chunk header", Riff(format + "da"), true, ""},
        {"data announced past the end", Riff(format + Chunk("data", 0xFFFFFFFF, a)), true, a},
        {"second data chunk announced past the end",
         Riff(format + Chunk("data", a) + Chunk("data", 0xFFFFFFFF, b)), true, a + b},
        {"other chunk announced past the end", Riff(format + Chunk("data", a) + Chunk("junk", 0xFFFFFFFF, b)), true, a},
        {"chunk after the form's end",
         Riff(format + Chunk("data", a), "WAVE", 4 + static_cast<uint32_t>(format.size()) + 8 + 32) + Chunk("data", b),
         true, a},
        {"form size 0xFFFFFFFF", Riff(format + Chunk("data", a), "WAVE", 0xFFFFFFFF), true, a},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadedWave wave = ReadBytes(c.bytes);
        EXPECT_EQ(wave.pcm, c.pcm);
        EXPECT_EQ(DataOf(wave), c.data);
    }
}

TEST(ReadWave, ChunksEndingInTheFormsLastBytesAreRead) {
    // The RIFF size counts from byte 8: a four-byte data chunk that closes the form is in it.
    EXPECT_EQ(DataOf(ReadBytes(PlainWave(Samples(4)))), Samples(4));
    // This form is 52 bytes counted from byte 8, so it ends at 60 and the last two samples sit at
    // 58 and 59. An end taken as 52 would lose them.
    EXPECT_EQ(DataOf(ReadBytes(Riff(FormatChunk(Format{}) + Chunk("data", Samples(6)) + Chunk("data", Samples(2, 6))))),
              Samples(8));
}

TEST(ReadWave, DataStopsAtTheCap) {
    LoadedWave wave = ReadBytes(PlainWave(Samples(100)) + Chunk("data", Samples(50)), 64);
    EXPECT_EQ(DataOf(wave), Samples(64));
}

TEST(ReadWaveFile, OnlyRegularFilesAreRead) {
    TempFolder folder;
    const std::string file = folder.File("a.wav");
    ASSERT_TRUE(WriteFile(file, PlainWave(Samples(8))));
    std::optional<LoadedWave> wave = ReadWaveFile(file);
    ASSERT_TRUE(wave);
    EXPECT_EQ(DataOf(*wave), Samples(8));

    // An empty file is still a regular file and yields a wave with pcm false, which is not the
    // same as the empty optional for a pipe, a folder or a missing path.
    ASSERT_TRUE(WriteFile(folder.File("empty.wav"), ""));
    ASSERT_TRUE(ReadWaveFile(folder.File("empty.wav")));
    EXPECT_FALSE(ReadWaveFile(folder.File("empty.wav"))->pcm);
    // Opening a pipe for reading normally blocks until somebody opens it for writing. Nobody does
    // here, so a plain open would hang the test.
    ASSERT_EQ(mkfifo(folder.File("pipe.wav").c_str(), 0600), 0);
    EXPECT_FALSE(ReadWaveFile(folder.File("pipe.wav")));   // and does not wait for a writer
    EXPECT_FALSE(ReadWaveFile(folder.Path().string()));
    EXPECT_FALSE(ReadWaveFile(folder.File("missing.wav")));
}

TEST(WriteWaveFile, WritesTheFortyFourByteHeaderFormAndReadsBack) {
    TempFolder folder;
    LoadedWave loaded = ReadBytes(Riff(FormatChunk(Format{1, 1, 11025, 8, 18}) + Chunk("data", Samples(10))));
    const std::string path = folder.File("out.wav");
    ASSERT_TRUE(WriteWaveFile(path, loaded.riff, loaded.format, loaded.data));

    // The 36 is 4 for the form name, 24 for the format chunk and 8 for the data header. The source
    // had an 18-byte format record and a RIFF size of 48, yet 16 and 46 are expected, so the
    // writer has to work out both sizes instead of copying them.
    std::string expected = "RIFF" + Le32(36 + 10) + "WAVE" + "fmt " + Le32(16) + Le16(1) + Le16(1) + Le32(11025) +
                           Le32(11025) + Le16(1) + Le16(8) + "data" + Le32(10) + Samples(10);
    EXPECT_EQ(FileText(path), expected);
    EXPECT_EQ(DataOf(*ReadWaveFile(path)), Samples(10));

    ASSERT_TRUE(WriteWaveFile(path, loaded.riff, loaded.format, {}));   // replaces the file
    EXPECT_EQ(FileText(path).size(), 44u);
    EXPECT_FALSE(WriteWaveFile(folder.File("no/such/folder.wav"), loaded.riff, loaded.format, loaded.data));
    EXPECT_FALSE(WriteWaveFile(folder.Path().string(), loaded.riff, loaded.format, loaded.data));
}

}  // namespace
}  // namespace karvo::wave
