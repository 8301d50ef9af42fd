// A peak limiter for stereo output: the gain drops at once to keep every sample within
// the ceiling and recovers over about 80 ms, the same on both sides so the image stays.
#pragma once

namespace karvona {

class Limiter {
public:
    static constexpr float kCeiling = 0.97f;   // of full scale
    // Limits interleaved stereo in place.
    void Process(float* stereo, int frames);
    void Reset() { m_gain = 1.0f; }

private:
    float m_gain = 1.0f;
};

// Full-scale float to 16-bit, rounded and held within range.
short FloatToPcm16(float value);

}  // namespace karvona
