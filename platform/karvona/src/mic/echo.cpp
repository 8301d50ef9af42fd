// The feedback delay.
#include "mic/echo.h"

#include <algorithm>
#include <cstring>

namespace karvona {
namespace {

// One-pole low-pass in the feedback path (about 4 kHz at 44.1 kHz): each repeat is duller.
constexpr float kEchoDamping = 0.45f;

}  // namespace

void Echo::Configure(int level, int depth) {
    m_wet = std::clamp(level, 0, 127) / 127.0f * 0.6f;
    m_feedback = std::clamp(depth, 0, 127) / 127.0f * 0.75f;
}

void Echo::Reset() {
    std::memset(m_line, 0, sizeof m_line);
    m_write = 0;
    m_damped = 0.0f;
}

void Echo::Process(float* mono, int frames) {
    for (int i = 0; i < frames; ++i) {
        int read = (m_write - kEchoDelayFrames) & (kLineFrames - 1);
        float delayed = m_line[read];
        m_damped += kEchoDamping * (delayed - m_damped);
        float in = mono[i];
        m_line[m_write] = in + m_feedback * m_damped;
        m_write = (m_write + 1) & (kLineFrames - 1);
        mono[i] = in + m_wet * delayed;
    }
}

}  // namespace karvona
