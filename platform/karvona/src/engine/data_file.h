// The engine's data file "Data/Halvern-Lite.dat": the line "KarvonaData 1", then
// "key=value" lines ('#' starts a comment):
//   soundfont=PATH          may repeat; the first readable one wins; relative to the file
//   polyphony=128           voices, 16..256
//   block-frames=256        frames per audio block, 64..2048
//   output-latency-ms=40    playback buffer, 10..200
//   capture-fragment-ms=10  microphone fragment, 5..50
//   aec=on                  echo cancellation before scoring, on|off
//   mix.include-melody=0    the guide melody in the saved mix, 0|1
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace karvona {

struct EngineConfig {
    std::vector<std::string> soundFonts;   // as listed; empty: the default list
    int polyphony = 128;
    int blockFrames = 256;
    int outputLatencyMs = 40;
    int captureFragmentMs = 10;
    bool echoCancellation = true;
    bool mixIncludesMelody = false;
};

// Results of opening the engine, as KarvoOpenW returns them.
enum OpenResult : int {
    kOpened = 0,
    kAlreadyOpen = 1,
    kDataFileMissing = -1,
    kDataFileMalformed = -2,
    kNoSoundFont = -3,
};

// The soundfonts tried when the data file names none, best first.
const std::vector<std::string>& DefaultSoundFonts();

// Parses the file's text; nullopt when it is malformed. Relative soundfont paths are
// taken from `folder`.
std::optional<EngineConfig> ParseDataFile(const std::string& text, const std::string& folder);

// What KarvoOpenW's path names: a data file, or a program folder (ending in a separator,
// or an existing directory) below which "Data/Halvern-Lite.dat" is read when present.
// Backslashes count as separators.
struct OpenedData {
    int result = kOpened;
    EngineConfig config;
    std::string soundFont;   // empty: a device-only engine
};
OpenedData OpenDataPath(const std::string& utf8Path);

}  // namespace karvona
