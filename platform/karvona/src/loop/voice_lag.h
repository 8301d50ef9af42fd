// How far, in output frames, the microphone lags the output: a sample captured at time t
// answers the frame heard at t (see output_timeline.h), so its lag behind the block being
// rendered is the distance from that frame. The figure jitters with the fragments, the
// writes and the scheduler; the median of the last blocks' figures is used, so one late
// fragment moves nothing while a lasting change (a backlog dropped, another device) is
// followed within a few blocks. The voice aligner keeps the samples in step between.
#pragma once

#include <cstdint>

namespace karvona {

class VoiceLag {
public:
    // A new device or a new start: the figures before it are forgotten.
    void Restart() { m_count = 0; }
    // One block's figure, in frames; the lag to use.
    int64_t Update(double rawLagFrames);
    int64_t InUse() const { return m_inUse; }

private:
    static constexpr int kBlocks = 15;
    int64_t m_recent[kBlocks] = {};
    int m_count = 0;   // figures since the restart
    int64_t m_inUse = 0;
};

}  // namespace karvona
