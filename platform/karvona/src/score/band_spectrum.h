// The nine-band level display of the voice key test: a bank of band-pass filters over the
// microphone, each band's level over the last 20 ms as 0..255 (60 dB of range).
#pragma once

#include <atomic>
#include <cstdint>

namespace karvona {

class BandSpectrum {
public:
    static constexpr int kBands = 9;
    static constexpr int kBytes = 16;   // what the callers are given; bands beyond 9 stay 0
    static constexpr int kRefreshFrames = 44100 / 50;

    BandSpectrum();
    void Reset();
    // Microphone samples at 44.1 kHz; every 20 ms of them the levels are refreshed.
    void Push(const int16_t* samples, int count);
    // The levels as callers read them, from any thread: engine-owned bytes that never move.
    const unsigned char* Levels() const { return m_levels; }

private:
    struct Biquad {
        float b0, b2, a1, a2;   // band-pass with b1 = 0
        float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    };
    void Publish();

    Biquad m_bands[kBands];
    double m_energy[kBands] = {};
    int m_frames = 0;
    alignas(16) unsigned char m_levels[kBytes] = {};
};

}  // namespace karvona
