// The full parse of hostile songs: every fault in a section means "no song", never a
// crash; and the SMF reader's bounds.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "midi/smf.h"
#include "midi/tempo_map.h"
#include "song/kvs_format.h"
#include "song/kvs_writer.h"
#include "song/song.h"
#include "song_sketch.h"

namespace karvona {
namespace {

// The valid MIDI section the other cases start from: two notes end to end, ticks 0 to 480 and 480
// to 960. Cases that blame another section rely on this one parsing, and two cases cut bytes off
// it.
std::string SmallSmf() {
    SongSketch sketch;
    sketch.Tempo(0, 100).Note(1, 0, 480, 60).Note(1, 480, 480, 62);
    return sketch.Smf();
}

// One lyric line with one syllable. The defaults give a section that parses, so a case passes just
// the value it wants to be at fault.
LyricPartSource OneLine(std::string text = "la", uint32_t start = 0, uint32_t end = 0) {
    LyricPartSource part;
    part.lines.push_back({0, false, {{start, end, std::move(text)}}});
    return part;
}

// The slowest tempo over nearly 2^32 ticks at one tick a beat: 2^56 us, whose song ticks
// would not fit 64 bits.
std::string SlowestLongestSmf() {
    // A tempo of 0xFFFFFF is 16,777,215 us a beat, the most its three bytes hold. The step
    // 0x0FFFFFFF is the longest delta a four-byte MIDI number can carry, so the end is reached in
    // 15 hops, the last at tick 0xEFFFFFF1. The loop bound also stops the 32-bit tick before it
    // wraps. Controller events carry the time without sounding a note.
    std::vector<SmfRawEvent> events = {{0, MetaEventBytes(kMetaTempo, "\xFF\xFF\xFF")}};
    for (uint32_t tick = 0x0FFFFFFF; tick < 0xF0000000u; tick += 0x0FFFFFFF) events.push_back({tick, ChannelEventBytes(0xB0, 1, 1)});
    return WriteSmf(0, 1, {events});
}

// Returns the parser's code, 0 for a song that was read. The song itself is dropped, so these
// tests judge acceptance and not content.
int Parse(const std::string& buffer) {
    Song song;
    return ParseSong(buffer.data(), static_cast<int64_t>(buffer.size()), song);
}

// Packs the sections with the real writer, so the container is well formed and a refusal comes
// from the section's content. Empty lyrics leave the lyric section out, which is itself a valid
// song.
std::string WithSections(const std::string& meta, const std::string& smf, const std::string& lyrics = {}) {
    std::vector<KvsSection> sections = {{{'M', 'E', 'T', 'A'}, meta}, {{'M', 'I', 'D', 'I'}, smf}};
    if (!lyrics.empty()) sections.push_back({{'L', 'Y', 'R', '1'}, lyrics});
    return WriteKvs(sections);
}

TEST(SongParse, RefusesEveryMalformedSection) {
    SongMeta meta;
    std::string goodMeta = EncodeMetaSection(meta);
    std::string smf = SmallSmf();
    auto lyricBytes = [](const LyricPartSource& part) { return EncodeLyricSection(part); };
    LyricPartSource tooManySyllables;
    // 65 syllables of one letter stay under the 125-unit line limit, so the syllable count alone
    // is at fault.
    tooManySyllables.lines.push_back({0, false, std::vector<LyricSyllableSource>(65, {0, 0, "a"})});
    LyricPartSource lineTooLong;
    // Five syllables of 26 letters make 130 units, over the line's 125, while each stays under the
    // 31 allowed to a syllable.
    lineTooLong.lines.push_back({0, false, std::vector<LyricSyllableSource>(5, {0, 0, std::string(26, 'a')})});
    LyricPartSource outOfOrder;
    outOfOrder.lines.push_back({0, false, {{480, 0, "a"}, {0, 0, "b"}}});
    // A complete valid section despite its name. The two copies below are each damaged in one
    // place.
    std::string countOnly = lyricBytes(OneLine());
    std::string hugeCount = countOnly;
    // The line count leads the section; with both bytes at 0xFF it is far over 2000, though one
    // line follows.
    hugeCount[0] = '\xFF', hugeCount[1] = '\xFF';
    std::string badRow = countOnly;
    // Byte 4 holds the first line's row.
    badRow[4] = 3;

    struct Case {
        const char* name;
        std::string buffer;
    };
    // Each buffer should break one rule and keep the rest. The oversized META still ends in a
    // well-formed line with an unknown key, which is allowed, so size is its fault. Literals with
    // NUL bytes need their explicit length, or the string would stop at the first one. A file cut
    // to 14 bytes keeps just the header chunk, which promises tracks that never come.
    const Case cases[] = {
        {"META over 4 KiB", WithSections(goodMeta + std::string(4096, '#') + "=x\n", smf)},
        {"META line without '='", WithSections("title\n", smf)},
        {"META bad part kind", WithSections("part1=tenor\n", smf)},
        {"META part1 none", WithSections("part1=none\n", smf)},
        {"META melody on the drum channel", WithSections("melody1=10\n", smf)},
        {"META melody channel 17", WithSections("melody1=17\n", smf)},
        {"META ill-formed UTF-8", WithSections("title=\xC3\x28\n", smf)},
        {"MIDI type 2", WithSections(goodMeta, "MThd" + std::string("\0\0\0\6\0\2\0\1\1\xE0", 10))},
        {"MIDI SMPTE time", WithSections(goodMeta, "MThd" + std::string("\0\0\0\6\0\0\0\1\xE7\x28", 10))},
        {"MIDI missing track", WithSections(goodMeta, smf.substr(0, 14))},
        {"MIDI track past its end", WithSections(goodMeta, smf.substr(0, smf.size() - 3))},
        {"MIDI running status without status", WithSections(goodMeta, WriteSmf(0, 480, {{{0, std::string("\x3C\x40", 2)}}}))},
        {"MIDI system byte", WithSections(goodMeta, WriteSmf(0, 480, {{{0, std::string("\xF8", 1)}}}))},
        {"MIDI tempo 0", WithSections(goodMeta, WriteSmf(0, 480, {{{0, MetaEventBytes(kMetaTempo, std::string(3, '\0'))}}}))},
        {"MIDI tempo of 2 bytes", WithSections(goodMeta, WriteSmf(0, 480, {{{0, MetaEventBytes(kMetaTempo, "\1\1")}}}))},
        {"MIDI longer than lyric time holds", WithSections(goodMeta, WriteSmf(0, 1, {{{0x7FFFFFF, ChannelEventBytes(0x90, 60, 1)}}}))},
        {"MIDI times past 64 bits of song ticks", WithSections(goodMeta, SlowestLongestSmf())},
        {"LYR line count over 2000", WithSections(goodMeta, smf, hugeCount)},
        {"LYR row 3", WithSections(goodMeta, smf, badRow)},
        {"LYR 65 syllables", WithSections(goodMeta, smf, lyricBytes(tooManySyllables))},
        {"LYR line over 125 units", WithSections(goodMeta, smf, lyricBytes(lineTooLong))},
        {"LYR syllable over 31 units", WithSections(goodMeta, smf, lyricBytes(OneLine(std::string(32, 'a'))))},
        {"LYR empty syllable", WithSections(goodMeta, smf, lyricBytes(OneLine("")))},
        {"LYR NUL in a syllable", WithSections(goodMeta, smf, lyricBytes(OneLine(std::string("a\0b", 3))))},
        {"LYR end before start", WithSections(goodMeta, smf, lyricBytes(OneLine("a", 100, 50)))},
        {"LYR syllables out of order", WithSections(goodMeta, smf, lyricBytes(outOfOrder))},
        {"LYR trailing byte", WithSections(goodMeta, smf, lyricBytes(OneLine()) + "x")},
        {"LYR cut short", WithSections(goodMeta, smf, lyricBytes(OneLine()).substr(0, 12))},
        {"LYR syllable past lyric time", WithSections(goodMeta, smf, lyricBytes(OneLine("a", 0xFFFFFFF0u)))},
    };
    for (const Case& c : cases) EXPECT_EQ(Parse(c.buffer), kSongBadContent) << c.name;
    // The counterpart to the refusals: four-byte and three-byte UTF-8 characters and a space are
    // accepted in one syllable.
    EXPECT_EQ(Parse(WithSections(goodMeta, smf, lyricBytes(OneLine("\xF0\x9F\x8E\xA4 \xE5\x94\xB1")))), 0);
    EXPECT_EQ(Parse(WithSections("future=1\n\ntitle=x\r\n", smf)), 0) << "unknown keys and blank lines";
}

TEST(SongParse, MutatedSectionsBehindAValidSealNeverCrash) {
    SongMeta meta;
    meta.melody1 = 1;
    std::string sections[3] = {EncodeMetaSection(meta), SmallSmf(), EncodeLyricSection(OneLine("你好"))};
    // The fixed seed gives the same 5000 rounds on each run, so a crash can be reproduced.
    std::mt19937 random(99);
    int played = 0;
    for (int round = 0; round < 5000; ++round) {
        // Fresh copies each round keep damage from piling up, which would leave later rounds
        // failing at the first check.
        std::string mutated[3] = {sections[0], sections[1], sections[2]};
        std::string& target = mutated[random() % 3];
        // Overwrites one to three bytes in place. The section's length never changes, and it must
        // not be empty, since its size is the divisor.
        for (int i = 0, n = 1 + static_cast<int>(random() % 3); i < n; ++i) target[random() % target.size()] = static_cast<char>(random());
        // Sealed again, so the mutation reaches the section parsers behind the CRC.
        std::string buffer = WriteKvs({{{'M', 'E', 'T', 'A'}, mutated[0]}, {{'M', 'I', 'D', 'I'}, mutated[1]}, {{'L', 'Y', 'R', '1'}, mutated[2]}});
        played += Parse(buffer) == 0;
    }
    EXPECT_GT(played, 0);   // some mutations are harmless (a note number, a text byte)
}

TEST(SmfReader, ReadsRunningStatusTempoChangesAndSkipsUnknownChunks) {
    // Track: note-on, running-status note-on with velocity 0 (a note-off), tempo change.
    std::string track = std::string("\x00\x90\x3C\x64", 4) + std::string("\x83\x60\x3C\x00", 4) +
                        std::string("\x00\xFF\x51\x03\x0F\x42\x40", 7) + std::string("\x00\xFF\x2F\x00", 4);
    // The unknown two-byte chunk sits between header and track, so the reader must use its length
    // to find the track. The track is 19 bytes, which fits the last byte of its length field.
    std::string file = std::string("MThd\0\0\0\6\0\0\0\1\x01\xE0", 14) + std::string("XTRA\0\0\0\2ab", 10) + "MTrk" +
                       std::string{0, 0, 0, static_cast<char>(track.size())} + track;
    auto smf = ReadSmf(reinterpret_cast<const uint8_t*>(file.data()), file.size());
    ASSERT_TRUE(smf);
    ASSERT_EQ(smf->tracks.size(), 1u);
    // Three events, since the end marker is not kept as one.
    ASSERT_EQ(smf->tracks[0].events.size(), 3u);
    // The delta bytes 0x83 0x60 are 3 * 128 + 96 = 480.
    EXPECT_EQ(smf->tracks[0].events[1].tick, 480u);
    // The status byte is absent from the file here and is carried over from the first note.
    EXPECT_EQ(smf->tracks[0].events[1].status, 0x90);
    EXPECT_EQ(smf->tracks[0].events[1].data2, 0);
    auto tempo = TempoMap::FromSmf(*smf);
    ASSERT_TRUE(tempo);
    // The change to 1,000,000 us a beat falls on tick 480, so the first beat keeps the default
    // 500,000 and the second adds 1,000,000.
    EXPECT_EQ(tempo->TickToMicros(480), 500000);    // 120 beats a minute until the change
    EXPECT_EQ(tempo->TickToMicros(960), 1500000);   // then 60
}

TEST(SmfReader, BoundsTracksAndEvents) {
    // 65 tracks is one over the limit; the same list cut to 64 must pass.
    std::vector<std::vector<SmfRawEvent>> tracks(65, std::vector<SmfRawEvent>{{0, ChannelEventBytes(0x90, 60, 1)}});
    std::string tooManyTracks = WriteSmf(1, 480, tracks);
    EXPECT_FALSE(ReadSmf(reinterpret_cast<const uint8_t*>(tooManyTracks.data()), tooManyTracks.size()));
    tracks.resize(64);
    std::string enough = WriteSmf(1, 480, tracks);
    EXPECT_TRUE(ReadSmf(reinterpret_cast<const uint8_t*>(enough.data()), enough.size()));

    std::vector<SmfRawEvent> many(kMidiMaxEvents, {0, ChannelEventBytes(0xB0, 1, 1)});
    std::string tooManyEvents = WriteSmf(0, 480, {many});
    EXPECT_FALSE(ReadSmf(reinterpret_cast<const uint8_t*>(tooManyEvents.data()), tooManyEvents.size())) << "the end marker is one more";
    // With one event fewer, the end marker brings the total to exactly the limit.
    many.pop_back();
    std::string justEnough = WriteSmf(0, 480, {many});
    EXPECT_TRUE(ReadSmf(reinterpret_cast<const uint8_t*>(justEnough.data()), justEnough.size()));

    std::string vlqTooLong = WriteSmf(0, 480, {{}});
    // Offset 22 is the end marker's delta, after 14 bytes of header chunk and 8 of track name and
    // length. Four bytes with the top bit set leave that number unfinished at MIDI's four-byte
    // maximum.
    vlqTooLong.replace(22, 1, "\xFF\xFF\xFF\xFF\x00");
    EXPECT_FALSE(ReadSmf(reinterpret_cast<const uint8_t*>(vlqTooLong.data()), vlqTooLong.size()));
}

}  // namespace
}  // namespace karvona
