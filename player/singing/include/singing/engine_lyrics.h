// The singing engine's lyric tables as a lyric document: the engine lends arrays of
// fixed little-endian records (lines, syllables, beat marks) per part, and the lyric
// window turns them into its CLyricsData.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "karvo/lyric/lyrics_data.h"

// Record sizes of the engine's tables.
inline constexpr size_t kEngineLineRecordBytes = 396;
inline constexpr size_t kEngineSyllableRecordBytes = 112;
inline constexpr size_t kEngineBeatRecordBytes = 12;

// One part's tables as the engine lends them: each an array of count records (a null
// array, or a count below 1, is an empty table). Times are lyric units (ms x 1024).
struct EngineLyricTables {
    const void* lines = nullptr;
    int lineCount = 0;
    const void* syllables = nullptr;
    int syllableCount = 0;
    const void* beats = nullptr;
    int beatCount = 0;
};

// One part of the document from the tables, named name: a line per line record (channel
// 1 for kind 2, else channel 0; "Chorus" lines for a chorus flag), the syllables whose end
// lies after their start and whose line exists appended to their lines, both channels
// always, and a beat mark per beat record. Texts are read only inside their fields.
CLyrics DecodeEngineLyricPart(const EngineLyricTables& tables, const std::wstring& name);

// Empties the document's parts and colour table, then fills them from the engine's two
// parts and their melody types: the parts' names and sung colours, the colour sets of
// both parts and "Chorus", and both parts (always two). The names stay as they were.
void BuildLyricsFromEngine(CLyricsData& document, int melodyType1, int melodyType2, const EngineLyricTables& part1,
                           const EngineLyricTables& part2);

// BuildLyricsFromEngine on the tables of the song the engine has loaded, then the song
// and singer names of the current entry.
void LoadLyricsFromEngine(CLyricsData& document);

// Where the lyric window takes the song and singer names of the play queue's current
// entry from when it loads a song; none set: both empty. Set on the window thread.
using CurrentSongNamesSource = std::function<void(std::wstring& songName, std::wstring& singerName)>;
void SetCurrentSongNamesSource(CurrentSongNamesSource source);
void GetCurrentSongNames(std::wstring& songName, std::wstring& singerName);
