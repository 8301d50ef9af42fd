// Three demo songs of our own, arranged here from public-domain tunes: each is written
// as a karaoke MIDI file in one of the conventions kvpack reads, then packed like any
// other. "twinkle" (English, a "Words" track), "jasmine" (Chinese in GBK lyric events,
// a slower last line), "tigers" (a round: Chinese for the male part, English for the
// female part, each in its own melody track).
#pragma once

#include <string>
#include <vector>

#include "packer.h"

namespace karvona {

struct DemoSong {
    std::string name;
    std::string karBytes;
    PackOptions options;
};

const std::vector<std::string>& DemoSongNames();
// The demo of that name; an empty name when there is none.
DemoSong MakeDemoSong(const std::string& name);

}  // namespace karvona
