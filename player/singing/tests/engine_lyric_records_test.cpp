// The engine's lyric records, crafted byte by byte, as the lyric document the window draws:
// which records are dropped, where lines go, how parts and colour sets are named, and that
// texts are read only inside their fields.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "karvo/text_codec.h"
#include "singing/engine_lyrics.h"

namespace {

// A table in the engine's layout: records of one fixed size, back to back in a single buffer, with
// their count kept beside it.
struct Records {
    std::vector<uint8_t> bytes;
    int count = 0;
    size_t size;
    explicit Records(size_t recordSize) : size(recordSize) {}

    // Appends a zeroed record and returns its start. Fields a test doesn't set thus read as 0, and
    // a short text is ended by the zeros after it. The pointer holds only until the next Add,
    // which may move the whole buffer.
    uint8_t* Add() {
        bytes.resize(bytes.size() + size, 0);
        ++count;
        return bytes.data() + bytes.size() - size;
    }
};

// Writes the value low byte first whatever the host's byte order. The cast to unsigned keeps the
// shift well defined for negatives: -20 becomes EC FF FF FF.
void PutInt(uint8_t* record, size_t at, int32_t value) {
    for (int i = 0; i < 4; ++i) record[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

// Converts to UTF-16 first, since wchar_t may be wider than two bytes. No terminating zero is
// written and no length is checked, so the caller must keep the text within its field.
void PutText(uint8_t* record, size_t at, const std::wstring& text) {
    const std::string utf16 = karvo::WideToUtf16Le(text);
    std::memcpy(record + at, utf16.data(), utf16.size());
}

// The text field runs from byte 128 to the chorus flag at 380, which is 252 bytes or 126 units.
// Kind 2 puts a line in the second row; the tests use 0 and 1 for the first.
void AddLine(Records& lines, const std::wstring& text, int chorus, int kind, int start, int end) {
    uint8_t* record = lines.Add();
    PutText(record, 128, text);
    PutInt(record, 380, chorus);
    PutInt(record, 384, kind);
    PutInt(record, 388, start);
    PutInt(record, 392, end);
}

// The line argument is the index of a record in the line table, counted over both rows. The text
// starts at byte 48, and 32 units take it to byte 112.
void AddSyllable(Records& syllables, int start, int end, int line, const std::wstring& text) {
    uint8_t* record = syllables.Add();
    PutInt(record, 4, start);
    PutInt(record, 8, end);
    PutInt(record, 12, line);
    PutText(record, 48, text);
}

// The result only points into the three buffers. They must outlive it, and no record may be added
// before the decoding.
EngineLyricTables TablesOf(const Records& lines, const Records& syllables, const Records& beats) {
    return {lines.bytes.data(), lines.count, syllables.bytes.data(), syllables.count, beats.bytes.data(), beats.count};
}

TEST(EngineLyricRecords, KeepLinesInTheirRowsAndOnlySyllablesOfRealLinesAndTimes) {
    Records lines(kEngineLineRecordBytes), syllables(kEngineSyllableRecordBytes), beats(kEngineBeatRecordBytes);
    AddLine(lines, L"你好", 0, 1, 1000, 5000);
    AddLine(lines, L"lower", 0, 2, 2000, 6000);
    AddLine(lines, L"chorus", 7, 0, 3000, 7000);
    AddSyllable(syllables, 1100, 1200, 0, L"你");
    AddSyllable(syllables, 1300, 1300, 0, L"x");    // start = end
    AddSyllable(syllables, 1300, 1200, 0, L"x");    // ends before it starts
    AddSyllable(syllables, 1400, 1500, -1, L"x");   // no line
    AddSyllable(syllables, 1400, 1500, 3, L"x");    // past the last line
    AddSyllable(syllables, 1300, 1400, 0, L"好");
    AddSyllable(syllables, 2100, 2200, 1, L"lower");
    AddSyllable(syllables, -20, -10, 2, L"cho");     // negative times still run forwards
    // The pointer from Add isn't kept, so the next statement reaches the same record through the
    // start of the buffer. That works only for the first record.
    PutInt(beats.Add(), 0, 900);
    PutInt(beats.bytes.data(), 4, 4);
    uint8_t* last = beats.Add();
    PutInt(last, 0, 1000);
    PutInt(last, 4, 0);

    const CLyrics part = DecodeEngineLyricPart(TablesOf(lines, syllables, beats), L"Mail");
    EXPECT_EQ(part.ColorType, L"Mail");
    ASSERT_EQ(part.Channels.size(), 2u);
    ASSERT_EQ(part.Channels[0].Tracks.size(), 2u);
    ASSERT_EQ(part.Channels[1].Tracks.size(), 1u);
    const CLyricTrack& first = part.Channels[0].Tracks[0];
    EXPECT_EQ(first.Txt, L"你好");
    EXPECT_EQ(first.TmBegin, 1000);
    EXPECT_EQ(first.TmEnd, 5000);
    EXPECT_EQ(first.ColorType, L"");
    ASSERT_EQ(first.ScanTracks.size(), 2u);
    EXPECT_EQ(first.ScanTracks[0].Txt, L"你");
    EXPECT_EQ(first.ScanTracks[1].Txt, L"好");
    EXPECT_EQ(first.ScanTracks[1].TmBegin, 1300);
    EXPECT_EQ(part.Channels[1].Tracks[0].Txt, L"lower");
    EXPECT_EQ(part.Channels[1].Tracks[0].ScanTracks.size(), 1u);
    const CLyricTrack& chorus = part.Channels[0].Tracks[1];
    // The flag was 7, so a value other than 1 marks a chorus line too. The line with flag 0 has an
    // empty colour type.
    EXPECT_EQ(chorus.ColorType, L"Chorus");
    EXPECT_EQ(chorus.ScanTracks.size(), 1u);
    // Both beat marks are kept, including the second, whose beat count is 0.
    ASSERT_EQ(part.PlayCounts.size(), 2u);
    EXPECT_EQ(part.PlayCounts[0].Reserved, 0);
    EXPECT_EQ(part.PlayCounts[0].TmEnd, 900);
    EXPECT_EQ(part.PlayCounts[0].BeatCount, 4);
    EXPECT_EQ(part.PlayCounts[1].TmEnd, 1000);
}

TEST(EngineLyricRecords, ReadTextsOnlyInsideTheirFields) {
    Records lines(kEngineLineRecordBytes), syllables(kEngineSyllableRecordBytes), beats(kEngineBeatRecordBytes);
    // Both fields full, without a terminating zero: the next field's bytes are no text.
    const std::wstring fullLine(126, L'a');
    // The 126 units fill bytes 128 to 379. The chorus flag follows directly, and its value would
    // read as the letters "BB" if the reader ran past the field; being nonzero, it also makes this
    // a chorus line.
    AddLine(lines, fullLine, 0x00420042, 1, 0, 100);
    AddSyllable(syllables, 0, 10, 0, std::wstring(32, L'b'));
    // A character outside the BMP takes two units of the field.
    AddSyllable(syllables, 10, 20, 0, L"\U00020BB7z");
    const CLyrics part = DecodeEngineLyricPart(TablesOf(lines, syllables, beats), L"Mail");
    const CLyricTrack& line = part.Channels[0].Tracks.at(0);
    EXPECT_EQ(line.Txt, fullLine);
    EXPECT_EQ(line.ColorType, L"Chorus");
    ASSERT_EQ(line.ScanTracks.size(), 2u);
    EXPECT_EQ(line.ScanTracks[0].Txt, std::wstring(32, L'b'));
    EXPECT_EQ(line.ScanTracks[1].Txt, L"\U00020BB7z");
}

TEST(EngineLyricRecords, NullOrEmptyTablesGiveEmptyPartsWithBothRows) {
    // Null pointers come with positive counts here and real pointers with counts of zero or less
    // below, so each condition alone must be enough to give an empty part. Both rows must exist
    // even then, since the checks index them.
    const EngineLyricTables nullTables{nullptr, 5, nullptr, 3, nullptr, 2};
    Records lines(kEngineLineRecordBytes);
    AddLine(lines, L"x", 0, 1, 0, 100);
    const EngineLyricTables negativeCounts{lines.bytes.data(), -1, lines.bytes.data(), -4, lines.bytes.data(), 0};
    for (const EngineLyricTables& tables : {EngineLyricTables{}, nullTables, negativeCounts}) {
        const CLyrics part = DecodeEngineLyricPart(tables, L"");
        ASSERT_EQ(part.Channels.size(), 2u);
        EXPECT_TRUE(part.Channels[0].Tracks.empty());
        EXPECT_TRUE(part.Channels[1].Tracks.empty());
        EXPECT_TRUE(part.PlayCounts.empty());
    }
}

TEST(EngineLyricRecords, NameThePartsAndTheirColourSetsByMelodyType) {
    struct Case {
        int type1, type2;
        const wchar_t* name1;
        const wchar_t* name2;
        LyricArgb sang1, sang2;
    };
    // The names key the colour sets, so two parts of type 1 can't both be "Mail": the second
    // becomes "FMail" with a colour of its own, 8000FF, unlike the FF0040 of a real type 2.
    const Case cases[] = {
        {1, 1, L"Mail", L"FMail", 0xFF4000FF, 0xFF8000FF},
        {1, 2, L"Mail", L"FMail", 0xFF4000FF, 0xFFFF0040},
        {2, 1, L"FMail", L"Mail", 0xFFFF0040, 0xFF4000FF},
        {1, 3, L"Mail", L"Chorus", 0xFF4000FF, 0xFF00A000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "types " << c.type1 << ", " << c.type2);
        CLyricsData document;
        document.SongName = L"Song";
        document.SingerName = L"Singer";
        // A part is put in beforehand to show that building replaces the old parts: two are left,
        // not three. The song and singer names must survive it.
        document.Parts.emplace_back();
        BuildLyricsFromEngine(document, c.type1, c.type2, EngineLyricTables{}, EngineLyricTables{});
        ASSERT_EQ(document.Parts.size(), 2u);
        EXPECT_EQ(document.Parts[0].ColorType, c.name1);
        EXPECT_EQ(document.Parts[1].ColorType, c.name2);
        EXPECT_EQ(document.SongName, L"Song");
        EXPECT_EQ(document.SingerName, L"Singer");
        ASSERT_EQ(document.Colors.count(c.name1), 1u);
        ASSERT_EQ(document.Colors.count(c.name2), 1u);
        // "Chorus" comes last, so a chorus part sings in the chorus colour.
        const LYRIC_COLOR& second = document.Colors.at(c.name2);
        EXPECT_EQ(document.Colors.at(c.name1).ClrsangIn, c.sang1);
        EXPECT_EQ(second.ClrsangIn, c.sang2);
        EXPECT_EQ(second.ClrsingIn, 0xFFFFFFFFu);
        EXPECT_EQ(second.ClrsingBor, 0xFF000000u);
        EXPECT_EQ(second.ClrsangBor, 0xFFFFFFFFu);
        EXPECT_EQ(document.Colors.at(L"Chorus").ClrsangIn, 0xFF00A000u);
        // The sets are the two part names plus "Chorus". When the second part is itself "Chorus"
        // they share one entry, which leaves 2 instead of 3.
        EXPECT_EQ(document.Colors.size(), std::wstring(c.name2) == L"Chorus" ? 2u : 3u);
    }
}

}  // namespace
