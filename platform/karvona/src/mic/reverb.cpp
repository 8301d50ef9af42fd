// Combs and all-passes.
#include "mic/reverb.h"

#include <algorithm>

namespace karvona {
namespace {

// Delay lengths in frames at 44.1 kHz: mutually prime-ish, so the echoes do not pile up.
constexpr int kCombFrames[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr int kAllPassFrames[] = {556, 441, 341, 225};
constexpr float kReverbInputGain = 0.015f;
constexpr float kReverbWetScale = 3.0f;
constexpr float kAllPassFeedback = 0.5f;

}  // namespace

// The lengths must be set before Process: its wrap test compares the incremented position with the
// length, so a length of 0 would let the index run past the line.
Reverb::Reverb() {
    for (int i = 0; i < kCombCount; ++i) m_combs[i].length = kCombFrames[i];
    for (int i = 0; i < kAllPassCount; ++i) m_allPasses[i].length = kAllPassFrames[i];
}

void Reverb::Configure(const ReverbParams& params) {
    // Feedback spans 0.70 to 0.98, so it stays below 1 and the comb tails die away; room 0.6 gives
    // 0.868.
    m_feedback = std::clamp(params.room, 0.0f, 1.0f) * 0.28f + 0.7f;
    m_damp = std::clamp(params.damp, 0.0f, 1.0f) * 0.4f;
    m_wet = std::max(0.0f, params.wet) * kReverbWetScale;
}

// Clears the tails and filter states but keeps the lengths and the configured gains.
void Reverb::Reset() {
    for (Comb& comb : m_combs) {
        std::fill(comb.line, comb.line + kLongestComb, 0.0f);
        comb.at = 0;
        comb.damped = 0.0f;
    }
    for (AllPass& allPass : m_allPasses) {
        std::fill(allPass.line, allPass.line + kLongestAllPass, 0.0f);
        allPass.at = 0;
    }
}

void Reverb::Process(float* mono, int frames) {
    for (int i = 0; i < frames; ++i) {
        float in = mono[i] * kReverbInputGain;
        float out = 0.0f;
        for (Comb& comb : m_combs) {
            // The slot is read before it is overwritten, which makes the delay exactly the comb's
            // length in frames.
            float delayed = comb.line[comb.at];
            comb.damped = delayed * (1.0f - m_damp) + comb.damped * m_damp;
            comb.line[comb.at] = in + comb.damped * m_feedback;
            if (++comb.at == comb.length) comb.at = 0;
            out += delayed;
        }
        for (AllPass& allPass : m_allPasses) {
            float delayed = allPass.line[allPass.at];
            allPass.line[allPass.at] = out + delayed * kAllPassFeedback;
            if (++allPass.at == allPass.length) allPass.at = 0;
            out = delayed - out;
        }
        // The dry signal stays at full level; the wet gain scales only the tail.
        mono[i] += m_wet * out;
    }
}

}  // namespace karvona
