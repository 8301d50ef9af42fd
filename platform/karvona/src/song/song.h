// A song as the engine holds it after the full parse: its sections, the MIDI file with
// its tempo map, and the channel events in play order with their song times.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "midi/smf.h"
#include "midi/tempo_map.h"
#include "song/song_sections.h"

namespace karvona {

// Song time in hundredths of an output frame at 44.1 kHz and the original tempo: one
// output frame at tempo p % advances it by exactly p, so no rounding builds up.
using SongTicks = int64_t;
inline constexpr int kSampleRate = 44100;
inline constexpr SongTicks MicrosToSongTicks(int64_t micros) { return (micros * 441 + 50) / 100; }
inline constexpr int32_t SongTicksToLyricTime(SongTicks t) { return static_cast<int32_t>(t * 1024 / 4410); }
inline constexpr int32_t MicrosToLyricTime(int64_t micros) { return static_cast<int32_t>(micros * 1024 / 1000); }

// Lyric times are ms x 1024 in 32 bits compared unsigned by the readers: 4,194,303 ms.
inline constexpr int64_t kLongestSongMicros = 4194303LL * 1000;
// The end is declared this long after the last event, so the last notes ring out.
inline constexpr int64_t kSongTailMicros = 1500000;
inline constexpr int64_t kLyricTailMicros = 3000000;

struct TimedEvent {
    SongTicks time;
    int64_t micros;   // the same time in microseconds, for the lyric and melody tables
    uint8_t status;
    uint8_t data1;
    uint8_t data2;
};

// One note of a melody channel, in song time.
struct MelodyNote {
    int64_t startMicros;
    int64_t endMicros;
    uint8_t note;
    uint8_t velocity;
};

struct Song {
    SongMeta meta;
    SmfFile midi;
    TempoMap tempo;
    std::array<std::optional<LyricPartSource>, 2> lyrics;
    std::vector<TimedEvent> events;   // channel events of all tracks, in play order
    int64_t lastEventMicros = 0;

    // The notes of a part's melody channel (part 0 or 1); empty without one.
    std::vector<MelodyNote> MelodyNotes(int part) const;
    int MelodyChannel(int part) const { return part == 0 ? meta.melody1 : meta.melody2; }   // 1..16, 0 none
};

// The full parse behind play and the lyric tables: the checksum test, then every section,
// bounded. 0 and `song` filled, or the test's code, or kSongBadContent.
inline constexpr int kSongBadContent = -9;
int ParseSong(const void* data, int64_t length, Song& song);

}  // namespace karvona
