// The limiter's gain follows the peaks.
#include "mic/limiter.h"

#include <algorithm>
#include <cmath>

namespace karvona {
namespace {

// Per-frame recovery toward unity: 1 - exp(-1 / (80 ms x 44.1 kHz)).
constexpr float kLimiterRelease = 0.000283f;

}  // namespace

void Limiter::Process(float* stereo, int frames) {
    for (int f = 0; f < frames; ++f) {
        float peak = std::max(std::fabs(stereo[2 * f]), std::fabs(stereo[2 * f + 1]));
        m_gain += (1.0f - m_gain) * kLimiterRelease;
        if (peak * m_gain > kCeiling) m_gain = kCeiling / peak;
        stereo[2 * f] *= m_gain;
        stereo[2 * f + 1] *= m_gain;
    }
}

short FloatToPcm16(float value) {
    float scaled = std::clamp(value * 32767.0f, -32768.0f, 32767.0f);
    return static_cast<short>(std::lrintf(scaled));
}

}  // namespace karvona
