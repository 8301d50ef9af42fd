// The microphone's level for the settings page's meter: the peak-to-peak of the raw
// signal over the last 50 ms, in 16-bit units (0..65535). The audio side feeds it block
// by block; any thread reads the published value.
#pragma once

#include <atomic>
#include <cstdint>

namespace karvona {

class AmplitudeMeter {
public:
    static constexpr int kWindowFrames = 44100 * 50 / 1000;

    // Audio side.
    void Feed(const int16_t* mono, int frames);
    void Silence();   // no microphone: the meter falls to 0 at once

    // Any thread.
    int Read() const { return m_published.load(std::memory_order_relaxed); }

private:
    // Per-block extremes of the last blocks, newest last; enough records for 50 ms of the
    // smallest block.
    static constexpr int kRecords = 64;
    struct Extremes {
        int16_t low;
        int16_t high;
        int frames;
    };
    Extremes m_records[kRecords] = {};
    int m_next = 0;
    std::atomic<int> m_published{0};
};

}  // namespace karvona
