/*
 * Computes one sample per call: it finds the note covering the song time, bends its pitch with the
 * vibrato and advances a phase kept between calls.
 */
#include "support/sung_melody.h"

#include <algorithm>
#include <cmath>

namespace karvona::test {

int16_t SungMelody::operator()(int64_t n) {
    double t = static_cast<double>(n) / 44100 - m_late;
    const SungNote* note = nullptr;
    for (const SungNote& candidate : m_notes)
        if (t >= candidate.startSeconds && t < candidate.startSeconds + candidate.seconds) note = &candidate;
    if (note == nullptr) return 0;
    double midi = note->note + m_semitones + 0.3 * std::sin(2 * M_PI * 5.5 * t);
    double hz = 440 * std::pow(2.0, (midi - 69) / 12);
    // Adding up steps, instead of using hz * t, keeps the wave continuous while the vibrato moves
    // hz.
    m_phase += 2 * M_PI * hz / 44100;
    double into = t - note->startSeconds, left = note->startSeconds + note->seconds - t;
    // Ramps over 20 ms at both ends: 5 ms into a note gives 0.25.
    double envelope = std::min({1.0, into / 0.02, left / 0.02});
    double amplitude = m_level * note->velocity / 100 * envelope;
    return static_cast<int16_t>(amplitude * (0.6 * std::sin(m_phase) + 0.3 * std::sin(2 * m_phase) + 0.1 * std::sin(3 * m_phase)));
}

}  // namespace karvona::test
