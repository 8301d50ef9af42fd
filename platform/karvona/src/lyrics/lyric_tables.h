// The lyric tables and melody facts the engine serves for the song given to
// KarvoOpenLyricsFromBuffer. Records are little-endian, unnamed bytes 0:
//   line, 396 bytes:     +0 line no.; +4 first syllable; +8 syllable count; +128 UTF-16
//                        text, NUL-terminated (<= 125 units); +380 chorus; +384 kind
//                        (1 upper, 2 lower row); +388 start; +392 end
//   syllable, 112 bytes: +0 no.; +4 start; +8 end (> start); +12 line index; +16 melody
//                        note or -1; +48 UTF-16 text, NUL-terminated (<= 31 units)
//   beat, 12 bytes:      +0 time; +4 count 0..4
// Times in lyric units (ms x 1024) or, when asked, in milliseconds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "song/song.h"

namespace karvona {

inline constexpr size_t kLineRecordBytes = 396;
inline constexpr size_t kSyllableRecordBytes = 112;
inline constexpr size_t kBeatRecordBytes = 12;

enum class TableKind { Lines, Syllables, Beats };

// Syllable and line timing rules, lyric units.
inline constexpr int64_t kLineLeadIn = 3000 * 1024;        // a line shows 3 s before it is sung
inline constexpr int64_t kLastLineLinger = 2000 * 1024;    // the last line of a row stays 2 s
inline constexpr int64_t kSyllableLongest = 2000 * 1024;   // a derived syllable end comes within 2 s
inline constexpr int64_t kMelodyMatchWindow = 40 * 1024;   // a melody note this near a syllable is its note

class SongFacts {
public:
    void Build(const Song& song);
    void Clear();

    // The records of a part (0 or 1); `lyricUnits` false gives milliseconds.
    const uint8_t* Table(int part, TableKind kind, bool lyricUnits, int& count) const;
    int MelodyType(int part) const;                 // 1 male, 2 female, 3 chorus, 0 none
    int TopNote(int direction) const;               // 1 highest, -1 lowest of part 1's melody
    int SingerKeyShift(int level, int sex) const;   // -6..6

private:
    struct PartTables {
        std::vector<uint8_t> lines[2];       // [milliseconds, lyric units]
        std::vector<uint8_t> syllables[2];
        std::vector<uint8_t> beats;
        int lineCount = 0, syllableCount = 0, beatCount = 0;
        int highest = -1, lowest = -1;       // melody note range; -1 without notes
    };
    void BuildPart(const Song& song, int part, PartTables& out);

    bool m_loaded = false;
    PartKind m_kinds[2] = {PartKind::None, PartKind::None};
    PartTables m_parts[2];
};

}  // namespace karvona
