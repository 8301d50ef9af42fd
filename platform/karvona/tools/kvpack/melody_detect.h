// Finds the melody a lyric part is sung to: the monophonic (track, channel) whose
// note-ons best meet the syllables (within 40 ms), and moves it to a channel of its own
// when other tracks share its channel, since the engine renders each melody channel
// as a stem of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "midi/smf.h"
#include "midi/tempo_map.h"

namespace karvona {

struct MelodyChoice {
    int track = -1;       // -1: every track (a channel given by the user)
    int channel = 0;      // 1..16 as found
    double matched = 0;   // share of syllables with a note-on within 40 ms
    int notes = 0;
    bool shared = false;  // other tracks play notes on the same channel
};

// `forcedChannel` (1..16, 0 none) skips the search; `excludeChannel` is one already taken.
std::optional<MelodyChoice> FindMelody(const SmfFile& file, const TempoMap& tempo, const std::vector<int64_t>& syllableMicros,
                                       int forcedChannel, int excludeChannel);

// The lowest channel (not the drums) that no event of the file uses; 0 when none is free.
int FreeChannel(const SmfFile& file, int alsoTaken);

// The file's events as writer tracks, text and lyric events dropped; each (track,
// channel) in `moves` goes to its new channel, with the program it had.
struct ChannelMove {
    int track;
    int fromChannel;
    int toChannel;
};
std::vector<std::vector<SmfRawEvent>> RewriteTracks(const SmfFile& file, const std::vector<ChannelMove>& moves);

}  // namespace karvona
