// Smoothing with a dead band.
#include "loop/voice_lag.h"

#include <algorithm>
#include <cmath>

namespace karvona {
namespace {

constexpr double kVoiceLagSmoothing = 1.0 / 64;   // about 0.4 s of blocks
constexpr double kVoiceLagDeadBandFrames = 44100 * 0.005;

}  // namespace

int64_t VoiceLag::Update(int64_t lastWriteNs, int latencyMs, int64_t capturedNs) {
    double raw = 1.0 + (static_cast<double>(lastWriteNs - capturedNs) / 1e9 + latencyMs / 1000.0) * 44100.0;
    if (raw < 0) raw = 0;
    if (m_measured < kStartBlocks) {
        // The median of what has come so far: one late fragment does not set the lag.
        m_first[m_measured++] = raw;
        double sorted[kStartBlocks];
        std::copy(m_first, m_first + m_measured, sorted);
        std::nth_element(sorted, sorted + m_measured / 2, sorted + m_measured);
        m_smoothed = sorted[m_measured / 2];
        m_inUse = std::llround(m_smoothed);
        return m_inUse;
    }
    m_smoothed += (raw - m_smoothed) * kVoiceLagSmoothing;
    if (std::fabs(m_smoothed - static_cast<double>(m_inUse)) > kVoiceLagDeadBandFrames) m_inUse = std::llround(m_smoothed);
    return m_inUse;
}

}  // namespace karvona
