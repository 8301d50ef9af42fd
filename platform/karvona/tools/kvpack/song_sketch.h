// Builds Standard MIDI Files from notes written in code: the demo arrangements and the
// tests' songs. Track 0 holds tempo and text events; each channel gets a track.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "midi/smf.h"

namespace karvona {

class SongSketch {
public:
    explicit SongSketch(int ppq = 480) : m_ppq(ppq) {}

    int Ppq() const { return m_ppq; }
    uint32_t Beats(double beats) const { return static_cast<uint32_t>(beats * m_ppq + 0.5); }

    SongSketch& Tempo(uint32_t tick, double beatsPerMinute);
    SongSketch& TrackName(int channel, const std::string& name);          // channel 1..16
    SongSketch& Program(int channel, int program, uint32_t tick = 0);
    SongSketch& Control(int channel, int controller, int value, uint32_t tick = 0);
    SongSketch& Note(int channel, uint32_t tick, uint32_t length, int note, int velocity = 100);
    // A meta event in a track of its own named `trackName` (a "Words" track) or, with an
    // empty name, in track 0.
    SongSketch& Meta(uint32_t tick, uint8_t type, const std::string& bytes, const std::string& trackName = {});
    // A meta event in a channel's track (lyrics stored beside their melody).
    SongSketch& ChannelMeta(int channel, uint32_t tick, uint8_t type, const std::string& bytes);

    std::string Smf() const;

private:
    int m_ppq;
    std::vector<SmfRawEvent> m_conductor;
    std::map<int, std::vector<SmfRawEvent>> m_channels;            // by channel 1..16
    std::map<std::string, std::vector<SmfRawEvent>> m_textTracks;  // by track name
};

}  // namespace karvona
