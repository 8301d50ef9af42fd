// Lyrics as .kar and karaoke MIDI files carry them: FF 05 lyric events, or FF 01 text
// events in a track named "Words". A syllable beginning with '/' starts a new line and
// one beginning with '\' a new paragraph; in lyric events a line may also end with CR or
// LF. Text events beginning with '@' are headers ("@T" the title).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "midi/smf.h"

namespace karvona {

struct RawSyllable {
    uint32_t tick = 0;
    std::string bytes;   // in the file's encoding, markers removed
    bool startsLine = false;
};

struct KarLyrics {
    std::vector<RawSyllable> parts[2];
    std::vector<std::string> titles;   // "@T" headers, first is the song's title
    const char* source = "none";       // "lyric events" or "Words track"
};

// Lyric events in tracks whose notes are on `part2Channel` (1..16; 0 none) belong to
// part 2; all others to part 1.
KarLyrics ExtractKarLyrics(const SmfFile& file, int part2Channel);

}  // namespace karvona
