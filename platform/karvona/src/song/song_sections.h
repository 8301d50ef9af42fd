// The META and LYRn sections: what they hold, their parsers (bounded, strict: any
// fault means the song is refused) and their encoders.
//   META: UTF-8 "key=value" lines, at most 4 KiB: title, artist, part1, part2, melody1,
//         melody2, tool. Unknown keys are skipped so that later tools can add some.
//   LYRn: u32 line count (<= 2000); per line u8 row (0 alternate, 1, 2), u8 flags (bit 0
//         chorus), u16 syllable count (1..64); per syllable u32 start tick, u32 end tick
//         (0: derive it), u16 byte length (1..96), UTF-8 text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace karvona {

// What a lyric part is sung by. The numbers are the melody types the engine reports.
enum class PartKind : int { None = 0, Male = 1, Female = 2, Chorus = 3 };

struct SongMeta {
    std::string title;
    std::string artist;
    std::string tool;
    PartKind part1 = PartKind::Male;
    PartKind part2 = PartKind::None;
    int melody1 = 0;   // MIDI channel 1..16 of each part's melody; 0: none
    int melody2 = 0;
};

struct LyricSyllableSource {
    uint32_t startTick = 0;
    uint32_t endTick = 0;   // 0: derived from the melody and the next syllable
    std::string text;       // UTF-8
};

struct LyricLineSource {
    uint8_t row = 0;   // 0 alternate, 1 upper, 2 lower
    bool chorus = false;
    std::vector<LyricSyllableSource> syllables;
};

struct LyricPartSource {
    std::vector<LyricLineSource> lines;
};

std::optional<SongMeta> ParseMetaSection(const uint8_t* data, size_t length);
std::string EncodeMetaSection(const SongMeta& meta);

// Refuses every limit breach: counts, lengths, rows, ill-formed UTF-8, texts too long for
// the engine's records (a syllable over 31 UTF-16 units, a line over 125), end ticks not
// after their start, syllables out of time order, and trailing bytes.
std::optional<LyricPartSource> ParseLyricSection(const uint8_t* data, size_t length);
std::string EncodeLyricSection(const LyricPartSource& part);

const char* PartKindName(PartKind kind);   // "male", "female", "chorus", "none"

// UTF-16 length of well-formed UTF-8 text without U+0000; nullopt when it is not.
std::optional<size_t> Utf16LengthOfUtf8(const std::string& text);

}  // namespace karvona
