// How far, in output frames, the microphone lags the output: a sample captured at time t
// answers the frame heard at t. The last write handed frame G-1 to the device at time W,
// and the device holds L of sound, so frame G-1 is heard at W + L; a sample captured at t
// answers frame G-1 - (W + L - t) x rate, which is the lag 1 + (W + L - t) x rate behind
// the block that starts at G. The raw figure jitters with the fragments and the writes:
// the first blocks after a start are taken by their median, then smoothed, and the lag in
// use only moves when the smoothed one has drifted by more than a few milliseconds, so
// the voice does not jump about in the take.
#pragma once

#include <cstdint>

namespace karvona {

class VoiceLag {
public:
    // A new device or a new start: the next measurement is taken as it is.
    void Restart() { m_measured = 0; }
    // One block's measurement; the lag to use, in frames.
    int64_t Update(int64_t lastWriteNs, int latencyMs, int64_t capturedNs);
    int64_t InUse() const { return m_inUse; }

private:
    static constexpr int kStartBlocks = 15;
    double m_first[kStartBlocks] = {};
    int m_measured = 0;   // measurements since the start, up to kStartBlocks
    double m_smoothed = 0;
    int64_t m_inUse = 0;
};

}  // namespace karvona
