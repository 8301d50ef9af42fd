// The echo of the room modes: a 140 ms feedback delay whose repeats lose their highs.
// The first repeat is the input itself, scaled by the wet gain; each later one passes once
// more through the feedback gain and a gentle low-pass. Fixed storage, no allocation.
#pragma once

namespace karvona {

inline constexpr int kEchoDelayFrames = 44100 * 140 / 1000;

class Echo {
public:
    // level 0..127 sets the wet gain (up to 0.6), depth 0..127 the feedback (up to 0.75).
    void Configure(int level, int depth);
    // Adds the echo to `mono` in place.
    void Process(float* mono, int frames);
    void Reset();
    bool Active() const { return m_wet > 0.0f; }

private:
    static constexpr int kLineFrames = 8192;   // a power of two above the delay
    float m_line[kLineFrames] = {};
    int m_write = 0;
    float m_wet = 0.0f;
    float m_feedback = 0.0f;
    float m_damped = 0.0f;   // the low-pass state of the feedback path
};

}  // namespace karvona
