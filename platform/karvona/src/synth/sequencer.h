// Plays a song's events into the synth on the exact frame each falls due. Song time moves
// by `tempo` (percent) song ticks per output frame; notes are transposed as they are
// sent, and a table of what each written note became keeps their note-offs right.
#pragma once

#include <cstdint>

#include "song/song.h"
#include "synth/stem_block.h"

namespace karvona {

class Synth;

class Sequencer {
public:
    Sequencer();

    // Starts `song` from its beginning (nullptr: nothing to play). The synth, when there is
    // one, is reset and the melody channels' reverb and chorus sends are held at 0.
    void Load(const Song* song, Synth* synth);

    // Semitones, clamped to +-12. A change releases every sounding transposed note.
    void SetKey(int semitones, Synth* synth);
    int Key() const { return m_key; }

    // Advances `frames` output frames at `tempoPercent`, sending each event on its frame
    // and rendering the stems of frames [offset, offset + frames); without a synth only
    // the song time moves (a device-only engine still keeps lyrics and events going).
    void Render(int offset, int frames, int tempoPercent, Synth* synth, StemBlock& stems);

    SongTicks Position() const { return m_position; }
    SongTicks EndPosition() const { return m_end; }
    bool Ended() const { return m_song != nullptr && m_position >= m_end; }
    unsigned MelodyMask() const { return m_melodyMask; }

private:
    void Dispatch(const TimedEvent& event, Synth* synth);
    void ReleaseTransposed(Synth* synth);

    const Song* m_song = nullptr;
    size_t m_next = 0;
    SongTicks m_position = 0;
    SongTicks m_end = 0;
    unsigned m_melodyMask = 0;
    int m_key = 0;
    int8_t m_played[16][128];   // note sounding for each written note, -1 none
};

}  // namespace karvona
