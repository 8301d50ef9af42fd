// SongSketch: notes in code to an SMF.
#include "song_sketch.h"

#include <algorithm>
#include <cmath>

namespace karvona {

SongSketch& SongSketch::Tempo(uint32_t tick, double beatsPerMinute) {
    // Microseconds per beat, stored as three bytes with the highest first: 120 beats a minute
    // gives 500000, or 07 A1 20. The value has to fit 24 bits, so the tempo must stay above about
    // 3.6 beats a minute.
    uint32_t micros = static_cast<uint32_t>(std::lround(60000000.0 / beatsPerMinute));
    std::string data{static_cast<char>(micros >> 16), static_cast<char>((micros >> 8) & 0xFF), static_cast<char>(micros & 0xFF)};
    m_conductor.push_back({tick, MetaEventBytes(kMetaTempo, data)});
    return *this;
}

SongSketch& SongSketch::TrackName(int channel, const std::string& name) {
    m_channels[channel].push_back({0, MetaEventBytes(kMetaTrackName, name)});
    return *this;
}

SongSketch& SongSketch::Program(int channel, int program, uint32_t tick) {
    // MIDI status bytes hold the channel as 0..15, so channel 10 gives 0xC9. A program change has
    // a single data byte, hence the 0 for the second.
    m_channels[channel].push_back({tick, ChannelEventBytes(static_cast<uint8_t>(0xC0 | (channel - 1)), static_cast<uint8_t>(program), 0)});
    return *this;
}

SongSketch& SongSketch::Control(int channel, int controller, int value, uint32_t tick) {
    m_channels[channel].push_back(
        {tick, ChannelEventBytes(static_cast<uint8_t>(0xB0 | (channel - 1)), static_cast<uint8_t>(controller), static_cast<uint8_t>(value))});
    return *this;
}

SongSketch& SongSketch::Note(int channel, uint32_t tick, uint32_t length, int note, int velocity) {
    uint8_t ch = static_cast<uint8_t>(channel - 1);
    auto& track = m_channels[channel];
    track.push_back({tick, ChannelEventBytes(static_cast<uint8_t>(0x90 | ch), static_cast<uint8_t>(note), static_cast<uint8_t>(velocity))});
    // The end of a note is a real note-off (0x80) and not a note-on with velocity 0, because Smf()
    // recognises note-offs by that status. A note at tick 480 with length 240 ends at 720.
    track.push_back({tick + length, ChannelEventBytes(static_cast<uint8_t>(0x80 | ch), static_cast<uint8_t>(note), 0)});
    return *this;
}

SongSketch& SongSketch::Meta(uint32_t tick, uint8_t type, const std::string& bytes, const std::string& trackName) {
    if (trackName.empty()) {
        m_conductor.push_back({tick, MetaEventBytes(type, bytes)});
        return *this;
    }
    auto& track = m_textTracks[trackName];
    // The first event sent to a named track also writes the track's name at tick 0, ahead of it.
    if (track.empty()) track.push_back({0, MetaEventBytes(kMetaTrackName, trackName)});
    track.push_back({tick, MetaEventBytes(type, bytes)});
    return *this;
}

SongSketch& SongSketch::ChannelMeta(int channel, uint32_t tick, uint8_t type, const std::string& bytes) {
    m_channels[channel].push_back({tick, MetaEventBytes(type, bytes)});
    return *this;
}

std::string SongSketch::Smf() const {
    std::vector<std::vector<SmfRawEvent>> tracks;
    // The conductor comes first, then the text tracks by name, then the channel tracks by number,
    // as the maps iterate. Only the channel tracks are sorted here; the others keep the order of
    // the calls.
    tracks.push_back(m_conductor);
    for (const auto& [name, events] : m_textTracks) tracks.push_back(events);
    for (const auto& [channel, events] : m_channels) {
        // A note-off sorts before a note-on at the same tick, so repeated notes re-strike.
        std::vector<SmfRawEvent> ordered = events;
        // Being stable, the sort keeps call order among equals, so a program change added before a
        // note at the same tick still precedes it. A note needs a length of at least 1, as its own
        // note-off would otherwise sort ahead of its note-on.
        std::stable_sort(ordered.begin(), ordered.end(), [](const SmfRawEvent& a, const SmfRawEvent& b) {
            if (a.tick != b.tick) return a.tick < b.tick;
            // The mask drops the channel, so 0x80..0x8F rank first and all other events, meta
            // events included, rank after them.
            auto rank = [](const SmfRawEvent& e) { return (static_cast<uint8_t>(e.bytes[0]) & 0xF0) == 0x80 ? 0 : 1; };
            return rank(a) < rank(b);
        });
        tracks.push_back(std::move(ordered));
    }
    return WriteSmf(1, m_ppq, tracks);
}

}  // namespace karvona
