// When each output frame was heard: after each write the audio side notes that the frames
// written so far end at a moment to come (the write's time plus what the device holds).
// A microphone sample captured at time t answers the frame heard at t, looked up here
// between the notes. Where the output ran dry, frames were heard later than the ones
// before them would say; looking up the time of each sample keeps a sample captured
// before such a gap beside the frame heard then, and one captured after it beside the
// frame heard after it. Audio side only.
#pragma once

#include <cstdint>

namespace karvona {

class OutputTimeline {
public:
    // A new output: the notes before it no longer hold.
    void Restart() { m_count = 0; }
    // The frames written so far, `framesEnd` of them, will all have been heard at `heardNs`.
    void Note(int64_t heardNs, int64_t framesEnd);
    // The output frame heard at `timeNs` (fractional); false with no note yet.
    bool FrameAt(int64_t timeNs, double& frame) const;

private:
    static constexpr int kNotes = 1024;   // 5.9 s of 256-frame blocks
    struct Entry {
        int64_t heardNs;
        int64_t framesEnd;
    };
    const Entry& At(int i) const { return m_notes[(m_next - m_count + i + kNotes) % kNotes]; }   // 0: oldest kept

    Entry m_notes[kNotes] = {};
    int m_next = 0;    // where the next note goes
    int m_count = 0;   // notes kept
};

}  // namespace karvona
