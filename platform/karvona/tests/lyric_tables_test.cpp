// The lyric tables byte for byte, for a song with a tempo change, both rows, a chorus
// line, Chinese syllables and a character outside the BMP; and the melody facts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "karvo/text_codec.h"
#include "lyrics/lyric_tables.h"
#include "lyrics/singer_level.h"
#include "song/kvs_writer.h"
#include "song_sketch.h"

namespace karvona {
namespace {

// Compares the tables that SongFacts serves with records written out by hand. GoldenSong goes
// through the writer and the parser, so the tables come from a song as it is loaded. Expected
// times are in lyric units of 1/1024 ms, which Ms makes from milliseconds: 500 ms is 512000. The
// Golden structs hold the expected values, LineBytes, SyllableBytes and BeatBytes lay them out at
// fixed offsets, and Served copies out the real table for comparison as a whole. The remaining
// tests cover the melody's range, key shifts and singer levels.
constexpr int32_t Ms(int64_t ms) { return static_cast<int32_t>(ms * 1024); }

// 120 beats a minute until tick 3840 (4 s), then 60. Part 1 sings on channel 1, part 2
// on channel 3.
Song GoldenSong() {
    SongSketch sketch(480);
    sketch.Tempo(0, 120).Tempo(3840, 60);
    // Each entry is start tick, length and note. After tick 3840 a beat of 480 ticks lasts a
    // second, so tick 4320 falls at 5 s and tick 7680 at 12 s.
    const int melody[][3] = {{1920, 480, 60}, {2400, 480, 62}, {2880, 480, 64}, {3840, 480, 65}, {4320, 240, 67}, {7680, 480, 69}};
    for (const auto& n : melody) sketch.Note(1, n[0], n[1], n[2]);
    sketch.Note(3, 1920, 480, 72);
    // Its note 40 lies below both melodies. The lowest note expected later is still 60, because
    // only the channels named in the song's meta count.
    sketch.Note(2, 0, 9000, 40);   // accompaniment: not a melody

    LyricPartSource part1;
    // A syllable is start tick, end tick and text, with 0 for no given end. A line's first number
    // is its row: 0 lets the rows alternate, as the expected kinds 1, 2, 1 show, while part 2 asks
    // for row 2 outright. The last character takes two UTF-16 units, so syllables and units differ
    // in number.
    part1.lines.push_back({0, false, {{1920, 0, "你"}, {2400, 0, "好"}, {2880, 0, "\xF0\xA0\xAE\xB7"}}});   // U+20BB7
    // The second syllable's note stops at tick 4560, or 5.5 s, but the given end at tick 4800 wins
    // and the syllable lasts until 6 s.
    part1.lines.push_back({0, true, {{3840, 0, "la"}, {4320, 4800, "la"}}});
    // No melody note starts at tick 8160, so the last syllable gets note -1 and the default length
    // of 2 s.
    part1.lines.push_back({0, false, {{7680, 0, "再"}, {8160, 0, "见"}}});
    LyricPartSource part2;
    part2.lines.push_back({2, false, {{1920, 0, "Hi"}}});
    SongMeta meta;
    meta.part1 = PartKind::Male;
    meta.part2 = PartKind::Female;
    meta.melody1 = 1;
    meta.melody2 = 3;
    std::string buffer = WriteSongKvs(meta, sketch.Smf(), &part1, &part2);
    Song song;
    EXPECT_EQ(ParseSong(buffer.data(), static_cast<int64_t>(buffer.size()), song), 0);
    return song;
}

// Writes the low byte first whatever the host's byte order. The cast to unsigned keeps the shifts
// well defined for negative values: note -1 becomes four FF bytes.
void Put(std::vector<uint8_t>& bytes, size_t at, int32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

// Copies no terminator. The buffers start out as zeros, and that supplies the end of the text.
void PutText(std::vector<uint8_t>& bytes, size_t at, const std::wstring& text) {
    std::string utf16 = karvo::WideToUtf16Le(text);
    std::memcpy(bytes.data() + at, utf16.data(), utf16.size());
}

// The record's index is not held here, since LineBytes takes it from the position in the list.
// Start and end are in lyric units.
struct LineGolden {
    int firstSyllable, syllableCount;
    std::wstring text;
    int chorus, kind;
    int32_t start, end;
};
struct SyllableGolden {
    int32_t start, end;
    int line, note;
    std::wstring text;
};
struct BeatGolden {
    int32_t time;
    int count;
};

std::vector<uint8_t> LineBytes(const std::vector<LineGolden>& lines, bool lyricUnits) {
    // Bytes that no field below fills stay zero, so the comparison also demands zeros in the gaps
    // of the served records.
    std::vector<uint8_t> bytes(lines.size() * kLineRecordBytes, 0);
    for (size_t i = 0; i < lines.size(); ++i) {
        size_t at = i * kLineRecordBytes;
        const LineGolden& l = lines[i];
        Put(bytes, at, static_cast<int32_t>(i));
        Put(bytes, at + 4, l.firstSyllable);
        Put(bytes, at + 8, l.syllableCount);
        PutText(bytes, at + 128, l.text);
        Put(bytes, at + 380, l.chorus);
        Put(bytes, at + 384, l.kind);
        Put(bytes, at + 388, lyricUnits ? l.start : l.start / 1024);
        // The division drops the fraction: an end of Ms(9000) - 1 is 9215999 units and becomes
        // 8999 ms, still before the next line's 9000.
        Put(bytes, at + 392, lyricUnits ? l.end : l.end / 1024);
    }
    return bytes;
}

std::vector<uint8_t> SyllableBytes(const std::vector<SyllableGolden>& syllables, bool lyricUnits) {
    std::vector<uint8_t> bytes(syllables.size() * kSyllableRecordBytes, 0);
    for (size_t i = 0; i < syllables.size(); ++i) {
        size_t at = i * kSyllableRecordBytes;
        const SyllableGolden& s = syllables[i];
        Put(bytes, at, static_cast<int32_t>(i));
        Put(bytes, at + 4, lyricUnits ? s.start : s.start / 1024);
        Put(bytes, at + 8, lyricUnits ? s.end : s.end / 1024);
        Put(bytes, at + 12, s.line);
        Put(bytes, at + 16, s.note);
        PutText(bytes, at + 48, s.text);
    }
    return bytes;
}

// Beat times have no millisecond form here; they are compared in lyric units only.
std::vector<uint8_t> BeatBytes(const std::vector<BeatGolden>& beats) {
    std::vector<uint8_t> bytes(beats.size() * kBeatRecordBytes, 0);
    for (size_t i = 0; i < beats.size(); ++i) {
        Put(bytes, i * kBeatRecordBytes, beats[i].time);
        Put(bytes, i * kBeatRecordBytes + 4, beats[i].count);
    }
    return bytes;
}

std::vector<uint8_t> Served(const SongFacts& facts, int part, TableKind kind, bool lyricUnits) {
    int count = 0;
    const uint8_t* table = facts.Table(part, kind, lyricUnits, count);
    // Table reports a number of records and not of bytes, so each kind needs its own record size.
    size_t size = kind == TableKind::Lines ? kLineRecordBytes : kind == TableKind::Syllables ? kSyllableRecordBytes : kBeatRecordBytes;
    return std::vector<uint8_t>(table, table + count * size);
}

TEST(LyricTables, MatchTheGoldenRecordsByteForByte) {
    SongFacts facts;
    facts.Build(GoldenSong());

    // Line 0 shows from 0 until line 2 of the same row shows at 9 s (3 s before it is
    // sung); line 1 sits in the lower row and stays 2 s after its last syllable.
    const std::vector<LineGolden> lines1 = {
        {0, 3, L"你好\U00020BB7", 0, 1, 0, Ms(9000) - 1},
        {3, 2, L"lala", 1, 2, Ms(1000), Ms(8000)},
        {5, 2, L"再见", 0, 1, Ms(9000), Ms(17000)},
    };
    // Ends come from the melody note, the next syllable, a given end tick, or 2 s.
    const std::vector<SyllableGolden> syllables1 = {
        {Ms(2000), Ms(2500), 0, 60, L"你"},
        {Ms(2500), Ms(3000), 0, 62, L"好"},
        {Ms(3000), Ms(3500), 0, 64, L"\U00020BB7"},
        {Ms(4000), Ms(5000), 1, 65, L"la"},
        {Ms(5000), Ms(6000), 1, 67, L"la"},
        {Ms(12000), Ms(13000), 2, 69, L"再"},
        {Ms(13000), Ms(15000), 2, -1, L"见"},
    };
    // A countdown before the first line and after the 4-beat gap before line 2 (at 60
    // beats a minute); line 1 follows too closely for one.
    const std::vector<BeatGolden> beats1 = {
        {0, 4}, {Ms(500), 3}, {Ms(1000), 2}, {Ms(1500), 1}, {Ms(2000), 0},
        {Ms(8000), 4}, {Ms(9000), 3}, {Ms(10000), 2}, {Ms(11000), 1}, {Ms(12000), 0},
    };
    for (bool lyricUnits : {true, false}) {
        SCOPED_TRACE(lyricUnits ? "lyric units" : "milliseconds");
        EXPECT_EQ(Served(facts, 0, TableKind::Lines, lyricUnits), LineBytes(lines1, lyricUnits));
        EXPECT_EQ(Served(facts, 0, TableKind::Syllables, lyricUnits), SyllableBytes(syllables1, lyricUnits));
        // Sung at 2 s, the line would show 3 s earlier, at -1 s, and is held at 0. It ends at 2.5
        // s and stays 2 s more, which gives 4500.
        EXPECT_EQ(Served(facts, 1, TableKind::Lines, lyricUnits), LineBytes({{0, 1, L"Hi", 0, 2, 0, Ms(4500)}}, lyricUnits));
        EXPECT_EQ(Served(facts, 1, TableKind::Syllables, lyricUnits), SyllableBytes({{Ms(2000), Ms(2500), 0, 72, L"Hi"}}, lyricUnits));
    }
    EXPECT_EQ(Served(facts, 0, TableKind::Beats, true), BeatBytes(beats1));
    // Part 2 also begins at 2 s, so its countdown equals the first five records of part 1.
    EXPECT_EQ(Served(facts, 1, TableKind::Beats, true), BeatBytes({beats1.begin(), beats1.begin() + 5}));
}

TEST(LyricTables, ALineIsTheConcatenationOfItsSyllables) {
    SongFacts facts;
    facts.Build(GoldenSong());
    for (int part = 0; part < 2; ++part) {
        int lineCount = 0, syllableCount = 0;
        const uint8_t* lines = facts.Table(part, TableKind::Lines, true, lineCount);
        const uint8_t* syllables = facts.Table(part, TableKind::Syllables, true, syllableCount);
        for (int i = 0; i < lineCount; ++i) {
            const uint8_t* line = lines + i * kLineRecordBytes;
            int32_t first, count;
            std::memcpy(&first, line + 4, 4);
            std::memcpy(&count, line + 8, 4);
            std::u16string joined;
            // Appending through a character pointer stops at the first zero unit, so the
            // syllable's text has to be terminated within its record.
            for (int s = first; s < first + count; ++s) joined += reinterpret_cast<const char16_t*>(syllables + s * kSyllableRecordBytes + 48);
            EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(line + 128)), joined) << "part " << part << " line " << i;
        }
    }
}

TEST(MelodyFacts, TypesRangeAndKeyShiftComeFromTheLoadedSong) {
    SongFacts facts;
    // Before Build the answers are fixed defaults: no melody type, a range of 48 to 72 and no key
    // shift.
    EXPECT_EQ(facts.MelodyType(0), 0);
    EXPECT_EQ(facts.TopNote(1), 72);   // no song
    EXPECT_EQ(facts.TopNote(-1), 48);
    EXPECT_EQ(facts.SingerKeyShift(3, 1), 0);

    facts.Build(GoldenSong());
    EXPECT_EQ(facts.MelodyType(0), 1);
    EXPECT_EQ(facts.MelodyType(1), 2);
    // An argument of 1 asks for the highest note and -1 for the lowest. Part 2 sings up to 72, yet
    // the answer is 69, the top of part 1.
    EXPECT_EQ(facts.TopNote(1), 69);
    EXPECT_EQ(facts.TopNote(-1), 60);
    // Target = top of the singer's band - 2, against the top note of the part of the
    // singer's sex: a male level 3 singer (key 25, MIDI 67) against part 1's 69.
    struct Case {
        int level, sex, shift;
    };
    // Sex 0 and 2 are both measured against the female part's 72: a target of 74 gives +2 and one
    // of 67 gives -5. Level 9 gives the same +4 as level 5.
    const Case cases[] = {{3, 1, -2}, {5, 1, 4}, {3, 0, 2}, {1, 2, -5}, {9, 1, 4}, {-1, 1, -6}};
    for (const Case& c : cases) EXPECT_EQ(facts.SingerKeyShift(c.level, c.sex), c.shift) << c.level << "/" << c.sex;
}

TEST(MelodyFacts, OneRepeatedNoteStillGivesHighestAboveLowest) {
    SongSketch sketch;
    sketch.Note(1, 0, 480, 64).Note(1, 480, 480, 64);
    SongMeta meta;
    meta.melody1 = 1;
    std::string buffer = WriteSongKvs(meta, sketch.Smf(), nullptr, nullptr);
    Song song;
    ASSERT_EQ(ParseSong(buffer.data(), static_cast<int64_t>(buffer.size()), song), 0);
    SongFacts facts;
    facts.Build(song);
    // Both notes are 64, and the top is reported one higher, so highest minus lowest is 1 and not
    // 0.
    EXPECT_EQ(facts.TopNote(1), 65);
    EXPECT_EQ(facts.TopNote(-1), 64);
}

TEST(SingerLevel, KeysMapToLevelsAndFrequencies) {
    struct Case {
        int key, sex, level;
    };
    // Neighbouring keys pin the borders between levels: for sex 1 between 22 and 23 and between 30
    // and 31, for the others between 27 and 28 and between 37 and 38.
    const Case cases[] = {{22, 1, 1}, {23, 1, 2}, {25, 1, 3}, {30, 1, 4}, {31, 1, 5}, {27, 0, 1}, {28, 2, 2}, {34, 0, 3}, {37, 0, 4}, {38, 0, 5}};
    for (const Case& c : cases) EXPECT_EQ(SingerLevelOfKey(c.key, c.sex), c.level) << c.key << "/" << c.sex;
    // Key 27 is the 440 Hz A and key 25 lies two semitones below: 440 / 2^(2/12) is 391.995,
    // rounded to 392.
    EXPECT_EQ(KeyFrequencyHz(25), 392);
    EXPECT_EQ(KeyFrequencyHz(27), 440);
}

}  // namespace
}  // namespace karvona
