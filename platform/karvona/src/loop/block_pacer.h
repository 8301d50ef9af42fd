// Keeps the audio loop at the sample rate when no device does: each block is due one
// block's duration after the one before, on the monotonic clock, and the loop sleeps to
// that absolute time (so sleeps that wake late do not add up). The time scale runs the
// loop n times faster, for tests that sing whole songs in seconds.
#pragma once

#include <cstdint>

namespace karvona {

class BlockPacer {
public:
    explicit BlockPacer(double timeScale = 1.0) : m_timeScale(timeScale > 0 ? timeScale : 1.0) {}
    // The next block is due now: after a device was used, or the loop was held up.
    void Restart();
    // Sleeps until `frames` more frames are due; the monotonic time it woke.
    int64_t Wait(int frames);

private:
    double m_timeScale;
    int64_t m_dueNs = -1;
    double m_carryNs = 0;   // the part of a nanosecond the block durations left over
};

}  // namespace karvona
