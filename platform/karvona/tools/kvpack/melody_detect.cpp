// Melody search and channel moves.
#include "melody_detect.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace karvona {
namespace {

// Finds the track and channel that carry the sung melody and rewrites tracks so that a part can
// move to another channel. FindMelody gathers the notes of each track and channel with NotesOf,
// rejects those that are not a single voice, and keeps the one whose note starts best match the
// syllable times. FreeChannel looks for an unused channel, and RewriteTracks applies the moves and
// drops the lyric events. Channels are 1 to 16 here, while events count from 0, hence the plus and
// minus ones.
constexpr int64_t kMatchWindowMicros = 40000;
constexpr int64_t kOverlapToleranceMicros = 30000;   // legato overlaps of a sung line
constexpr double kMostOverlaps = 0.05;
constexpr double kFewestMatched = 0.5;

struct NoteSpan {
    int64_t start, end;
};

// A negative track means all tracks. The map leads from a sounding pitch to its place in the list,
// which holds only until the list is sorted, so sorting comes last.
std::vector<NoteSpan> NotesOf(const SmfFile& file, const TempoMap& tempo, int track, int channel) {
    std::vector<NoteSpan> notes;
    std::map<int, size_t> open;
    for (size_t t = 0; t < file.tracks.size(); ++t) {
        if (track >= 0 && static_cast<int>(t) != track) continue;
        for (const SmfEvent& e : file.tracks[t].events) {
            if (!e.IsChannel() || e.Channel() != channel - 1) continue;
            // In MIDI a note-on with velocity 0 is a note-off.
            bool on = e.Kind() == 0x90 && e.data2 > 0, off = e.Kind() == 0x80 || (e.Kind() == 0x90 && e.data2 == 0);
            int64_t micros = tempo.TickToMicros(e.tick);
            // A note-on for a pitch that still sounds also ends the earlier note at that moment.
            if (off || on) {
                auto it = open.find(e.data1);
                if (it != open.end()) {
                    notes[it->second].end = micros;
                    open.erase(it);
                }
            }
            if (on) {
                open[e.data1] = notes.size();
                // The end equals the start until a note-off is found, so a note that is never
                // released keeps length zero.
                notes.push_back({micros, micros});
            }
        }
    }
    std::sort(notes.begin(), notes.end(), [](const NoteSpan& a, const NoteSpan& b) { return a.start < b.start; });
    return notes;
}

// Compares neighbours by start time. A note starting 20 ms before the previous one ends passes as
// legato; one starting 50 ms before counts as an overlap. With 50 notes the limit is 2.5, so two
// overlaps pass and three do not.
bool Monophonic(const std::vector<NoteSpan>& notes) {
    int overlaps = 0;
    for (size_t i = 1; i < notes.size(); ++i)
        if (notes[i].start < notes[i - 1].end - kOverlapToleranceMicros) ++overlaps;
    return overlaps <= kMostOverlaps * notes.size();
}

double Matched(const std::vector<NoteSpan>& notes, const std::vector<int64_t>& syllables) {
    // Avoids a division by zero. The result 0 is below kFewestMatched, so without syllables only a
    // forced channel can be chosen.
    if (syllables.empty()) return 0;
    int hits = 0;
    for (int64_t s : syllables) {
        // Finds the first note that starts no earlier than 40 ms before the syllable; this search
        // relies on the sorting in NotesOf. For a syllable at 1,000,000 microseconds, a start from
        // 960,000 to 1,040,000 is a hit.
        auto it = std::lower_bound(notes.begin(), notes.end(), s - kMatchWindowMicros,
                                   [](const NoteSpan& n, int64_t t) { return n.start < t; });
        if (it != notes.end() && it->start <= s + kMatchWindowMicros) ++hits;
    }
    return static_cast<double>(hits) / syllables.size();
}

// Only notes count as use; a program change in another track does not.
bool ChannelUsedElsewhere(const SmfFile& file, int track, int channel) {
    for (size_t t = 0; t < file.tracks.size(); ++t) {
        if (static_cast<int>(t) == track) continue;
        for (const SmfEvent& e : file.tracks[t].events)
            if (e.IsChannel() && e.Channel() == channel - 1 && (e.Kind() == 0x90 || e.Kind() == 0x80)) return true;
    }
    return false;
}

}  // namespace

std::optional<MelodyChoice> FindMelody(const SmfFile& file, const TempoMap& tempo, const std::vector<int64_t>& syllableMicros,
                                       int forcedChannel, int excludeChannel) {
    // A forced channel is searched across all tracks, marked by track -1, and skips the overlap
    // and match tests. It fails only when it has no notes.
    if (forcedChannel != 0) {
        std::vector<NoteSpan> notes = NotesOf(file, tempo, -1, forcedChannel);
        if (notes.empty()) return std::nullopt;
        return MelodyChoice{-1, forcedChannel, Matched(notes, syllableMicros), static_cast<int>(notes.size()), false};
    }
    std::optional<MelodyChoice> best;
    for (size_t t = 0; t < file.tracks.size(); ++t) {
        for (int channel = 1; channel <= 16; ++channel) {
            if (channel == 10 || channel == excludeChannel) continue;
            std::vector<NoteSpan> notes = NotesOf(file, tempo, static_cast<int>(t), channel);
            if (notes.empty() || !Monophonic(notes)) continue;
            double matched = Matched(notes, syllableMicros);
            // A later candidate must be strictly better, so on a tie the earlier track wins, and
            // within a track the lower channel.
            if (matched < kFewestMatched || (best && matched <= best->matched)) continue;
            best = MelodyChoice{static_cast<int>(t), channel, matched, static_cast<int>(notes.size()),
                                ChannelUsedElsewhere(file, static_cast<int>(t), channel)};
        }
    }
    return best;
}

int FreeChannel(const SmfFile& file, int alsoTaken) {
    // Indexed by channel number 1 to 16, so entry 0 is unused. Any channel event marks its channel
    // as taken, not just notes.
    bool used[17] = {};
    for (const SmfTrack& track : file.tracks)
        for (const SmfEvent& e : track.events)
            if (e.IsChannel()) used[e.Channel() + 1] = true;
    for (int channel = 1; channel <= 16; ++channel)
        if (channel != 10 && channel != alsoTaken && !used[channel]) return channel;
    // 0 is not a channel number and means that none is free.
    return 0;
}

std::vector<std::vector<SmfRawEvent>> RewriteTracks(const SmfFile& file, const std::vector<ChannelMove>& moves) {
    std::vector<std::vector<SmfRawEvent>> tracks;
    for (size_t t = 0; t < file.tracks.size(); ++t) {
        std::vector<SmfRawEvent> events;
        for (const ChannelMove& move : moves) {
            if (move.track != static_cast<int>(t)) continue;
            // The moved part keeps its sound: the last program its channel had before it.
            int program = -1;
            // Program changes in other tracks stay on the old channel, so the moved part would
            // lose its sound. Unless the track has its own, one is added at tick 0, ahead of the
            // track's other events; for channel 5 its status byte is 0xC4.
            bool ownProgram = false;
            for (const SmfTrack& track : file.tracks)
                for (const SmfEvent& e : track.events)
                    if (e.IsChannel() && e.Channel() == move.fromChannel - 1 && e.Kind() == 0xC0) {
                        if (&track == &file.tracks[t]) ownProgram = true;
                        else if (program < 0) program = e.data1;
                    }
            if (!ownProgram && program >= 0)
                events.push_back({0, ChannelEventBytes(static_cast<uint8_t>(0xC0 | (move.toChannel - 1)), static_cast<uint8_t>(program), 0)});
        }
        for (const SmfEvent& e : file.tracks[t].events) {
            // Events carry their own tick, so leaving some out does not shift the rest. This also
            // removes the "@" headers, which are text events.
            if (e.IsMeta() && (e.data1 == kMetaText || e.data1 == kMetaLyric)) continue;   // lyrics live in their own sections
            // The moves are tested against the original event and change the copy, so moves 1 to 5
            // and 5 to 6 in one track do not chain. The upper half of the status keeps the kind of
            // event: 0x90 moved to channel 5 becomes 0x94.
            SmfEvent copy = e;
            for (const ChannelMove& move : moves)
                if (move.track == static_cast<int>(t) && e.IsChannel() && e.Channel() == move.fromChannel - 1)
                    copy.status = static_cast<uint8_t>((e.status & 0xF0) | (move.toChannel - 1));
            events.push_back({e.tick, RawBytesOf(file, copy)});
        }
        tracks.push_back(std::move(events));
    }
    return tracks;
}

}  // namespace karvona
