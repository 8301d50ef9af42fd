// The stand-ins with no sound: an output that takes every block at once (the loop keeps
// time by the clock) and a microphone that is silent.
#pragma once

#include <cstring>

#include "engine/audio_device.h"

namespace karvona {

class NullOutput final : public AudioOutput {
public:
    bool Write(const int16_t*, int) override { return true; }
    int LatencyMs() override { return 0; }
    bool Paced() const override { return false; }
};

class SilentMicFeed final : public MicFeed {
public:
    void Fill(int16_t* mono, int frames) override { std::memset(mono, 0, sizeof(int16_t) * static_cast<size_t>(frames)); }
};

}  // namespace karvona
