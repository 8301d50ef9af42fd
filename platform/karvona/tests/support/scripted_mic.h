// Microphones for stepped engines: a known signal, sample after sample, then silence.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/audio_device.h"

namespace karvona::test {

class ScriptedMic final : public MicFeed {
public:
    // `sample(n)`: the n-th sample the microphone hears.
    explicit ScriptedMic(std::function<int16_t(int64_t)> sample) : m_sample(std::move(sample)) {}
    void Fill(int16_t* mono, int frames) override {
        for (int i = 0; i < frames; ++i) mono[i] = m_sample(m_next++);
    }
    int64_t Taken() const { return m_next; }

private:
    std::function<int16_t(int64_t)> m_sample;
    int64_t m_next = 0;
};

// A steady tone.
int16_t ToneSample(int64_t n, double hz, double amplitude);

}  // namespace karvona::test
