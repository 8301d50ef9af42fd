/*
 * Turns the engine's raw lyric tables into a CLyricsData document with two singing parts.
 * LoadLyricsFromEngine fetches the melody types and the beat, syllable and line tables.
 * BuildLyricsFromEngine then clears the document, fills its colour table and appends both parts,
 * each decoded from fixed byte offsets in the records. The song and singer names come last, from a
 * callback that has to be set beforehand; without it both stay empty.
 */
#include "singing/engine_lyrics.h"

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "karvo/text_codec.h"
#include "karvona/karvona.h"

namespace {

// Field offsets of the records.
constexpr size_t kLineTextAt = 128;
// The end offset is exclusive: the text takes 252 bytes, room for 126 UTF-16 units, and the chorus
// field starts right where it stops.
constexpr size_t kLineTextEnd = 380;
constexpr size_t kLineChorusAt = 380;
constexpr size_t kLineKindAt = 384;
constexpr size_t kLineStartAt = 388;
constexpr size_t kLineEndAt = 392;
constexpr size_t kSyllableStartAt = 4;
constexpr size_t kSyllableEndAt = 8;
constexpr size_t kSyllableLineAt = 12;
constexpr size_t kSyllableTextAt = 48;
constexpr size_t kSyllableTextEnd = 112;
constexpr size_t kBeatTimeAt = 0;
constexpr size_t kBeatCountAt = 4;

constexpr int kLowerRowKind = 2;

// The engine's colour sets: white text outlined in black, sung in the part's colour.
constexpr LyricArgb kEngineSingFill = 0xFFFFFFFF;
constexpr LyricArgb kEngineSingOutline = 0xFF000000;
constexpr LyricArgb kEngineSangOutline = 0xFFFFFFFF;

CurrentSongNamesSource g_songNames;   // set and read on the window thread

// Builds the value from single bytes, lowest first, so the record needs no alignment and the
// host's byte order does not matter: the bytes 10 27 00 00 give 10000. The caller keeps offset + 4
// within the record.
int32_t Int32At(const uint8_t* record, size_t offset) {
    const uint8_t* p = record + offset;
    return static_cast<int32_t>(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
}

// The UTF-16 text of a field, up to its first NUL or the field's end.
std::wstring TextIn(const uint8_t* record, size_t begin, size_t end) {
    return karvo::Utf16LeToWide(std::string_view(reinterpret_cast<const char*>(record) + begin, end - begin));
}

// Does no bounds check; callers keep index from 0 up to, but not including, the CountOf of the
// same table.
const uint8_t* RecordAt(const void* table, size_t recordBytes, int index) {
    return static_cast<const uint8_t*>(table) + static_cast<size_t>(index) * recordBytes;
}

// A null table or a negative count becomes 0, so the result can size a vector or bound a loop
// directly.
int CountOf(const void* table, int count) { return table && count > 0 ? count : 0; }

LYRIC_COLOR EngineColor(const std::wstring& name, LyricArgb sangFill) {
    LYRIC_COLOR color;
    color.ClrsingIn = kEngineSingFill;
    color.ClrsingBor = kEngineSingOutline;
    color.ClrsangIn = sangFill;
    color.ClrsangBor = kEngineSangOutline;
    color.Name = name;
    return color;
}

}  // namespace

// Works in three steps: lines are decoded, syllables are hung on their lines, and only then are
// the lines dealt out to the channels. The result holds copies, with no pointer into the tables.
CLyrics DecodeEngineLyricPart(const EngineLyricTables& tables, const std::wstring& name) {
    CLyrics part;
    part.ColorType = name;

    const int lineCount = CountOf(tables.lines, tables.lineCount);
    // Lines stay in table order until the syllables are attached, because a syllable names its
    // line by table position. Sorting them into channels earlier would break that index.
    std::vector<CLyricTrack> lines(static_cast<size_t>(lineCount));
    std::vector<int> channelOfLine(static_cast<size_t>(lineCount), 0);
    for (int i = 0; i < lineCount; ++i) {
        const uint8_t* record = RecordAt(tables.lines, kEngineLineRecordBytes, i);
        CLyricTrack& line = lines[static_cast<size_t>(i)];
        line.Txt = TextIn(record, kLineTextAt, kLineTextEnd);
        line.TmBegin = Int32At(record, kLineStartAt);
        line.TmEnd = Int32At(record, kLineEndAt);
        // A line that is not chorus keeps its default ColorType; the part's own name is stored on
        // the part, not on each line.
        if (Int32At(record, kLineChorusAt) != 0) line.ColorType = kColorChorus;
        // Kind 2 selects channel 1, and every other value falls back to channel 0.
        channelOfLine[static_cast<size_t>(i)] = Int32At(record, kLineKindAt) == kLowerRowKind ? 1 : 0;
    }

    for (int i = 0; i < CountOf(tables.syllables, tables.syllableCount); ++i) {
        const uint8_t* record = RecordAt(tables.syllables, kEngineSyllableRecordBytes, i);
        const int32_t start = Int32At(record, kSyllableStartAt);
        const int32_t end = Int32At(record, kSyllableEndAt);
        const int32_t lineIndex = Int32At(record, kSyllableLineAt);
        // Drops syllables with an empty or reversed span, and those whose line is not in the
        // table. With 3 lines, index 3 is skipped, and so is a span from 500 to 500.
        if (end <= start || lineIndex < 0 || lineIndex >= lineCount) continue;
        lines[static_cast<size_t>(lineIndex)].ScanTracks.emplace_back(start, end,
                                                                      TextIn(record, kSyllableTextAt, kSyllableTextEnd));
    }

    // Both channels are made even if one stays empty, since the loop below indexes 0 or 1 without
    // checking.
    part.Channels.resize(2);
    // Table order is kept within each channel. The lines are moved out, so the local vector must
    // not be read after this loop.
    for (int i = 0; i < lineCount; ++i)
        part.Channels[static_cast<size_t>(channelOfLine[static_cast<size_t>(i)])].Tracks.push_back(
            std::move(lines[static_cast<size_t>(i)]));

    const int beatCount = CountOf(tables.beats, tables.beatCount);
    part.PlayCounts.reserve(static_cast<size_t>(beatCount));
    for (int i = 0; i < beatCount; ++i) {
        const uint8_t* record = RecordAt(tables.beats, kEngineBeatRecordBytes, i);
        part.PlayCounts.emplace_back(0, Int32At(record, kBeatTimeAt), Int32At(record, kBeatCountAt));
    }
    return part;
}

// Appends two parts even when their tables are empty, so part 1 can be addressed by index whatever
// the engine delivered.
void BuildLyricsFromEngine(CLyricsData& document, int melodyType1, int melodyType2, const EngineLyricTables& part1,
                           const EngineLyricTables& part2) {
    document.Clear();
    const auto [name1, name2] = MelodyTypeNames(melodyType1, melodyType2);
    const auto [color1, color2] = MelodyTypeColors(melodyType1, melodyType2);
    // In this order, so that a later set of the same name replaces an earlier one.
    const std::pair<std::wstring, LyricArgb> sets[] = {{name1, color1}, {name2, color2}, {kColorChorus, kChorusSangColor}};
    for (const auto& [name, sang] : sets) document.Colors.insert_or_assign(name, EngineColor(name, sang));

    document.Parts.push_back(DecodeEngineLyricPart(part1, name1));
    document.Parts.push_back(DecodeEngineLyricPart(part2, name2));
}

void LoadLyricsFromEngine(CLyricsData& document) {
    const int type1 = GetMelodyType1();
    const int type2 = GetMelodyType2();
    EngineLyricTables parts[2];
    sGetPlayCount(&parts[0].beats, &parts[0].beatCount);
    sGetMidiLyricsScan(&parts[0].syllables, &parts[0].syllableCount, 1);
    sGetMidiLyrics(&parts[0].lines, &parts[0].lineCount, 1);
    sGetPlayCount2(&parts[1].beats, &parts[1].beatCount);
    sGetMidiLyricsScan2(&parts[1].syllables, &parts[1].syllableCount, 1);
    sGetMidiLyrics2(&parts[1].lines, &parts[1].lineCount, 1);
    BuildLyricsFromEngine(document, type1, type2, parts[0], parts[1]);
    // Has to follow the build, which starts by clearing the document.
    GetCurrentSongNames(document.SongName, document.SingerName);
}

// Replaces the former source; passing an empty one makes later loads yield empty names.
void SetCurrentSongNamesSource(CurrentSongNamesSource source) { g_songNames = std::move(source); }

void GetCurrentSongNames(std::wstring& songName, std::wstring& singerName) {
    // Cleared first, so that a missing source gives empty names and not the previous song's.
    songName.clear();
    singerName.clear();
    if (g_songNames) g_songNames(songName, singerName);
}
