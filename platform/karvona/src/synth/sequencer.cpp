// Sample-accurate dispatch of song events.
#include "synth/sequencer.h"

#include <algorithm>
#include <cstring>

#include "synth/synth.h"

namespace karvona {
namespace {

// Walks a song's events in step with rendering: Load prepares the state, then Render cuts each
// block at the event times and hands due events to Dispatch, which transposes notes and forwards
// the rest. m_played remembers what each written note became, so note-offs, aftertouch and key
// changes reach the note that really sounds. Without a synth the same state moves on and only the
// sending is left out.
constexpr int kDrumChannel = 9;
constexpr uint8_t kReverbSend = 91;
constexpr uint8_t kChorusSend = 93;

}  // namespace

Sequencer::Sequencer() { std::memset(m_played, -1, sizeof(m_played)); }

void Sequencer::Load(const Song* song, Synth* synth) {
    m_song = song;
    m_next = 0;
    m_position = 0;
    m_melodyMask = 0;
    m_end = 0;
    std::memset(m_played, -1, sizeof(m_played));
    if (synth != nullptr) {
        // In this order: a reset after all-sounds-off brings the cut voices back.
        synth->Reset();
        synth->AllSoundsOff();
    }
    if (song == nullptr) return;
    m_end = MicrosToSongTicks(song->lastEventMicros + kSongTailMicros);
    for (int part = 0; part < 2; ++part) {
        int channel = song->MelodyChannel(part);
        if (channel == 0) continue;
        // MelodyChannel counts from 1, with 0 for none, so channel 4 sets bit 3 and goes into the
        // status byte as 3.
        m_melodyMask |= 1u << (channel - 1);
        if (synth != nullptr) {
            synth->Send(static_cast<uint8_t>(0xB0 | (channel - 1)), kReverbSend, 0);
            synth->Send(static_cast<uint8_t>(0xB0 | (channel - 1)), kChorusSend, 0);
        }
    }
}

void Sequencer::ReleaseTransposed(Synth* synth) {
    for (int channel = 0; channel < 16; ++channel)
        for (int note = 0; note < 128; ++note) {
            int8_t& played = m_played[channel][note];
            if (played >= 0 && synth != nullptr) synth->NoteOff(channel, played);
            played = -1;
        }
}

void Sequencer::SetKey(int semitones, Synth* synth) {
    semitones = std::clamp(semitones, -12, 12);
    if (semitones == m_key) return;
    m_key = semitones;
    // This also empties the table, so the written note-off that comes later finds -1 and sends
    // nothing.
    ReleaseTransposed(synth);
}

void Sequencer::Dispatch(const TimedEvent& event, Synth* synth) {
    int channel = event.status & 0x0F;
    int kind = event.status & 0xF0;
    if (kind == 0x90 || kind == 0x80 || kind == 0xA0) {
        int8_t& played = m_played[channel][event.data1];
        bool on = kind == 0x90 && event.data2 > 0;
        if (kind == 0xA0) {   // aftertouch follows the note it belongs to
            if (played >= 0 && synth != nullptr) synth->Send(event.status, static_cast<uint8_t>(played), event.data2);
            return;
        }
        if (!on) {
            if (played >= 0 && synth != nullptr) synth->NoteOff(channel, played);
            played = -1;
            return;
        }
        int note = channel == kDrumChannel ? event.data1 : event.data1 + m_key;
        // The table holds one note per written key, so a repeated note-on first releases the
        // earlier one; overwriting its entry would leave it without a note-off.
        if (played >= 0 && synth != nullptr) synth->NoteOff(channel, played);
        played = -1;
        if (note < 0 || note > 127) return;   // transposed off the keyboard: not played
        played = static_cast<int8_t>(note);
        if (synth != nullptr) synth->Send(event.status, static_cast<uint8_t>(note), event.data2);
        return;
    }
    // Load set these sends to 0. Effects are mixed into the accompaniment, so a song turning them
    // up again would let the guide melody be heard there.
    if (kind == 0xB0 && ((m_melodyMask >> channel) & 1u) && (event.data1 == kReverbSend || event.data1 == kChorusSend)) return;
    if (synth != nullptr) synth->Send(event.status, event.data1, event.data2);
}

void Sequencer::Render(int offset, int frames, int tempoPercent, Synth* synth, StemBlock& stems) {
    int done = 0;
    while (done < frames) {
        // Every event due at the current position is sent before the frame is rendered.
        if (m_song != nullptr)
            while (m_next < m_song->events.size() && m_song->events[m_next].time <= m_position)
                Dispatch(m_song->events[m_next++], synth);
        int run = frames - done;
        if (m_song != nullptr && m_next < m_song->events.size()) {
            SongTicks until = m_song->events[m_next].time - m_position;   // > 0 here
            // Rounded up: 250 ticks at tempo 100 give 3 frames, and the event goes out before the
            // next one. A run is therefore at least 1 frame and the loop always advances.
            SongTicks framesUntil = (until + tempoPercent - 1) / tempoPercent;
            run = static_cast<int>(std::min<SongTicks>(run, framesUntil));
        }
        if (synth != nullptr) synth->Render(offset + done, run, m_melodyMask, stems);
        m_position += static_cast<SongTicks>(run) * tempoPercent;
        done += run;
    }
}

}  // namespace karvona
