// The song packer: a karaoke MIDI file (.kar or .mid) in, a song container out. Lyrics
// are read and transcoded, each part's melody found (and moved to a channel of its own
// when shared), the limits of the engine's records checked, and the result parsed again
// as the engine will parse it.
#pragma once

#include <string>
#include <vector>

#include "song/song_sections.h"
#include "text_encoding.h"

namespace karvona {

struct PackOptions {
    TextEncoding encoding = TextEncoding::Auto;
    int melody = 0;    // part 1's melody channel 1..16; 0: find it
    int melody2 = 0;   // part 2's; lyric events in its tracks belong to part 2
    PartKind part1 = PartKind::Male;
    PartKind part2 = PartKind::None;   // none with part-2 lyrics: female
    std::string title;
    std::string artist;
};

struct PackResult {
    bool ok = false;
    std::string kvs;
    std::vector<std::string> report;   // what was found and done, one line each
    std::string error;
};

PackResult PackMidi(const std::string& midiBytes, const PackOptions& options);

}  // namespace karvona
