// The song packer: lyric conventions and encodings, melody detection and moves, limits,
// the demo songs, and --verify / --dump.
#include <gtest/gtest.h>

#include "demo_songs.h"
#include "inspect.h"
#include "karvo/text_codec.h"
#include "lyrics/lyric_tables.h"
#include "packer.h"
#include "song/song.h"
#include "song_sketch.h"

namespace karvona {
namespace {

// Builds small MIDI files in memory, packs them with PackMidi and checks what comes back. Parsed
// reads the packed bytes with ParseSong, so titles, melody channels and lyric lines are judged as
// a reader of the packed song gets them, not by the packer's own account. LineTexts then turns a
// part into plain strings for comparison. Refusals are checked through the result's ok flag and
// error text, and the packer's choices through its report lines.
Song Parsed(const std::string& kvs) {
    Song song;
    EXPECT_EQ(ParseSong(kvs.data(), static_cast<int64_t>(kvs.size()), song), 0);
    return song;
}

// Parts count from 0. A part without lyrics gives an empty list, which lets the demo song test
// expect 0 lines for a missing second part.
std::vector<std::string> LineTexts(const Song& song, int part) {
    std::vector<std::string> texts;
    if (!song.lyrics[part]) return texts;
    for (const LyricLineSource& line : song.lyrics[part]->lines) {
        std::string text;
        for (const auto& s : line.syllables) text += s.text;
        texts.push_back(text);
    }
    return texts;
}

TEST(Kvpack, ReadsAWordsTrackInItsCodePage) {
    SongSketch sketch;
    sketch.Note(1, 0, 400, 60).Note(1, 480, 400, 62).Note(1, 960, 400, 64);
    sketch.Meta(0, kMetaText, "@TCaf\xE9 Song", "Words").Meta(0, kMetaText, "@LENGL", "Words");
    // The backslash and the slash each begin a new line and are not part of the text, and the
    // blank after the first word is dropped at the line's end. A lone E9 byte is not valid UTF-8,
    // so the accents only come out right if the bytes are converted from their code page.
    sketch.Meta(0, kMetaText, "\\Caf\xE9 ", "Words").Meta(480, kMetaText, "/ol", "Words").Meta(960, kMetaText, "\xE9", "Words");
    PackResult result = PackMidi(sketch.Smf(), {});
    ASSERT_TRUE(result.ok) << result.error;
    Song song = Parsed(result.kvs);
    EXPECT_EQ(song.meta.title, "Café Song");
    EXPECT_EQ(LineTexts(song, 0), (std::vector<std::string>{"Café", "olé"}));
    EXPECT_EQ(song.meta.melody1, 1);
}

TEST(Kvpack, ReadsGbkLyricEventsWithLineEnds) {
    SongSketch sketch;
    // The carriage return belongs to the syllable it follows: it closes the line after the second
    // character, so the third one begins a line of its own.
    std::string you = karvo::WideToAnsi(L"你"), good = karvo::WideToAnsi(L"好\r"), again = karvo::WideToAnsi(L"再");
    sketch.Note(3, 0, 400, 67).Note(3, 480, 400, 69).Note(3, 960, 400, 71);
    sketch.ChannelMeta(3, 0, kMetaLyric, you).ChannelMeta(3, 480, kMetaLyric, good).ChannelMeta(3, 960, kMetaLyric, again);
    PackResult result = PackMidi(sketch.Smf(), {});
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(LineTexts(Parsed(result.kvs), 0), (std::vector<std::string>{"你好", "再"}));
    EXPECT_NE(result.report[1].find("gbk"), std::string::npos) << result.report[1];

    PackOptions utf8Only;
    // Forcing an encoding turns off the fallback to another one. The first character is C4 E3 in
    // GBK: C4 opens a two-byte UTF-8 sequence, but E3 cannot continue it.
    utf8Only.encoding = TextEncoding::Utf8;
    EXPECT_FALSE(PackMidi(sketch.Smf(), utf8Only).ok) << "GBK bytes are not UTF-8";
}

// Channels are written from 1 here, while the status byte counts from 0: channel 4 gives 0x93 for
// a note on and 0x83 for a note off.
std::string NoteOn(int channel, int note, int velocity = 90) { return ChannelEventBytes(static_cast<uint8_t>(0x90 | (channel - 1)), note, velocity); }
std::string NoteOff(int channel, int note) { return ChannelEventBytes(static_cast<uint8_t>(0x80 | (channel - 1)), note, 0); }

TEST(Kvpack, FindsTheSungMelodyAndMovesItOffASharedChannel) {
    // Track 1: the melody on channel 4, with the lyrics. Track 2: a pad on channel 4 too,
    // with the channel's program. Track 3: chords on channel 2 that start on every
    // syllable as well, but are not monophonic.
    std::vector<std::vector<SmfRawEvent>> tracks(4);
    tracks[0].push_back({0, MetaEventBytes(kMetaTempo, std::string("\x07\xA1\x20", 3))});
    // A program change for channel 4, placed in the pad's track and not in the melody's. The
    // packer has to look beyond the melody track to find it.
    tracks[2].push_back({0, ChannelEventBytes(0xC3, 89, 0)});
    for (int i = 0; i < 8; ++i) {
        uint32_t tick = i * 480;
        tracks[1].push_back({tick, NoteOn(4, 60 + i)});
        tracks[1].push_back({tick + 400, NoteOff(4, 60 + i)});
        // The return on the fourth syllable splits the eight into two lines of four. The lyric is
        // added after the note off although it is earlier, so the list is not in time order when
        // WriteSmf gets it.
        tracks[1].push_back({tick, MetaEventBytes(kMetaLyric, i == 3 ? "la\r" : "la")});
        for (int n : {48, 52, 55}) {
            tracks[3].push_back({tick, NoteOn(2, n)});
            tracks[3].push_back({tick + 470, NoteOff(2, n)});
        }
    }
    // Two notes held for 3840 ticks, the full length of the eight melody beats. They share channel
    // 4 with the tune, so the channel as a whole is not monophonic and the melody has to leave it.
    tracks[2].push_back({0, NoteOn(4, 40)});
    tracks[2].push_back({0, NoteOn(4, 47)});
    tracks[2].push_back({3840, NoteOff(4, 40)});
    tracks[2].push_back({3840, NoteOff(4, 47)});
    PackResult result = PackMidi(WriteSmf(1, 480, tracks), {});
    ASSERT_TRUE(result.ok) << result.error;
    Song song = Parsed(result.kvs);
    // Channels 2 and 4 are in use, which leaves 1 as the first free one.
    EXPECT_EQ(song.meta.melody1, 1) << "the lowest free channel";
    std::vector<MelodyNote> notes = song.MelodyNotes(0);
    // Eight notes means that neither of the pad's two came along with the melody.
    ASSERT_EQ(notes.size(), 8u);
    EXPECT_EQ(notes[0].note, 60);
    // The moved melody keeps the program its channel had.
    bool program = false;
    // 0xC0 is a program change on channel 1, the melody's new home.
    for (const TimedEvent& e : song.events) program = program || (e.status == 0xC0 && e.data1 == 89);
    EXPECT_TRUE(program);
    EXPECT_NE(result.report[2].find("moved from 4"), std::string::npos) << result.report[2];
    EXPECT_EQ(LineTexts(song, 0), (std::vector<std::string>{"lalalala", "lalalala"}));

    PackOptions forced;
    // Channel 2 carries the chords that the search passed over. A forced choice is neither refused
    // for its overlapping notes nor moved elsewhere.
    forced.melody = 2;   // the user knows better: taken as it is
    ASSERT_TRUE(PackMidi(WriteSmf(1, 480, tracks), forced).ok);
    EXPECT_EQ(Parsed(PackMidi(WriteSmf(1, 480, tracks), forced).kvs).meta.melody1, 2);
}

TEST(Kvpack, RefusesTextsLongerThanTheRecordsHold) {
    SongSketch sketch;
    // No syllable carries a line mark, so the nine pieces of 15 characters run together into a
    // single line.
    for (int i = 0; i < 9; ++i) {
        sketch.Note(1, i * 480, 400, 60);
        sketch.ChannelMeta(1, i * 480, kMetaLyric, std::string(15, 'a' + i));   // 135 characters on one line
    }
    PackResult result = PackMidi(sketch.Smf(), {});
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("line 1 is too long"), std::string::npos) << result.error;
    EXPECT_FALSE(PackMidi("MThd", {}).ok);
}

TEST(Kvpack, DemoSongsPackWithTheirLyricsAndMelodies) {
    struct Expect {
        const char* name;
        PartKind part1, part2;
        size_t lines1, lines2;
        const char* firstLine;
    };
    const Expect expected[] = {
        {"twinkle", PartKind::Male, PartKind::None, 6, 0, "Twinkle twinkle little star,"},
        {"jasmine", PartKind::Female, PartKind::None, 7, 0, "好一朵美丽的茉莉花"},
        {"tigers", PartKind::Male, PartKind::Female, 4, 4, "两只老虎两只老虎"},
    };
    // A demo song added without a row in the table above fails here.
    ASSERT_EQ(DemoSongNames().size(), 3u);
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.name);
        DemoSong demo = MakeDemoSong(e.name);
        PackResult result = PackMidi(demo.karBytes, demo.options);
        ASSERT_TRUE(result.ok) << result.error;
        Song song = Parsed(result.kvs);
        EXPECT_EQ(song.meta.part1, e.part1);
        EXPECT_EQ(song.meta.part2, e.part2);
        EXPECT_EQ(LineTexts(song, 0).size(), e.lines1);
        EXPECT_EQ(LineTexts(song, 1).size(), e.lines2);
        EXPECT_EQ(LineTexts(song, 0).front(), e.firstLine);
        SongFacts facts;
        facts.Build(song);
        int beats = 0;
        facts.Table(0, TableKind::Beats, true, beats);
        // One countdown takes five records, for the counts 4, 3, 2, 1 and 0.
        EXPECT_GE(beats, 5) << "a countdown before the first line";
    }
    Song jasmine = Parsed(PackMidi(MakeDemoSong("jasmine").karBytes, MakeDemoSong("jasmine").options).kvs);
    EXPECT_NE(jasmine.tempo.MicrosPerQuarterAt(0), jasmine.tempo.MicrosPerQuarterAt(56 * 480)) << "the last line slows down";
}

TEST(Kvpack, VerifyAndDumpSayWhatTheFileIs) {
    DemoSong demo = MakeDemoSong("tigers");
    std::string kvs = PackMidi(demo.karBytes, demo.options).kvs;
    std::string message;
    EXPECT_EQ(VerifySong(kvs, message), 0);
    EXPECT_EQ(message, "0 intact");
    std::string dump = DumpSong(kvs);
    EXPECT_NE(dump.find("LYR2 at "), std::string::npos);
    EXPECT_NE(dump.find("part 2: female, melody channel 5"), std::string::npos);
    EXPECT_NE(dump.find("row 2 (shown from 00:13.551) 真奇怪真奇怪"), std::string::npos) << dump;
    // One flipped bit in the last byte leaves the length and the rest of the file as they were, so
    // only the checksum can tell.
    kvs[kvs.size() - 1] ^= 1;
    EXPECT_EQ(VerifySong(kvs, message), -5);
    EXPECT_EQ(message, "-5 CRC mismatch");
}

}  // namespace
}  // namespace karvona
