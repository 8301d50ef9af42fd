// A voice for tests that sings a melody: a harmonic tone with a 5.5 Hz vibrato of 30
// cents, each note with a short attack and release, as loud as its note's velocity asks;
// silent between the notes. Sample n is sung at song time n / 44,100 s (plus `late`).
#pragma once

#include <cstdint>
#include <vector>

namespace karvona::test {

struct SungNote {
    double startSeconds, seconds;
    int note, velocity;
};

class SungMelody {
public:
    // `semitones` off the melody, `lateSeconds` behind it; `level`: the peak at velocity 100.
    SungMelody(std::vector<SungNote> notes, double semitones = 0, double lateSeconds = 0, double level = 5000)
        : m_notes(std::move(notes)), m_semitones(semitones), m_late(lateSeconds), m_level(level) {}
    // Samples in order: the vibrato's phase runs on from one to the next.
    int16_t operator()(int64_t n);

private:
    std::vector<SungNote> m_notes;
    double m_semitones, m_late, m_level;
    double m_phase = 0;
};

}  // namespace karvona::test
