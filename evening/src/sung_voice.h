// The member's voice for the evening: a WAV file the player's engine takes for its
// microphone (KARVONA_MIC), which sings a song's first melody as written in the song's own
// file, once for each time the song is sung.
#pragma once

#include <filesystem>
#include <string>

namespace evening {

struct SungVoice {
    double songSeconds = 0;   // how long the engine plays the song, its closing bars included
    std::string error;        // why no voice was written
};

// The engine pulls its file microphone only while the microphone is on, from a song's
// start to its end: each singing after the first starts where the one before it ended.
SungVoice WriteSungVoice(const std::filesystem::path& song, const std::filesystem::path& wav, int times);

}  // namespace evening
