// One stretch of the mix.
#include "mix/mix_renderer.h"

#include <algorithm>

#include "mix/stem_view.h"

namespace karvona {

// Builds one stretch in passes: the shifted voice goes through the room effect in mono, is added
// equally to both sides of the music, and the sum is limited. The effect and the limiter keep
// state between calls, so consecutive stretches must follow on in time, with Reset at a jump.
void MixRenderer::Render(const StemView& stems, int64_t start, int frames, const MixSettings& settings, float* stereo) {
    frames = std::clamp(frames, 0, kMaxFrames);
    const int64_t total = stems.Frames();
    // Multiplying first keeps the 44.1 frames per millisecond in integers: 100 ms gives 4410, so
    // mix frame 4410 reads voice frame 0.
    const int64_t delayFrames = static_cast<int64_t>(std::clamp(settings.delayMs, -500, 500)) * 441 / 10;
    constexpr float kFromPcm = 1.0f / 32768.0f;
    for (int i = 0; i < frames; ++i) {
        int64_t from = start + i - delayFrames;
        m_voice[i] = from >= 0 && from < total ? stems.Voice()[from] * kFromPcm : 0.0f;
    }
    m_room.Configure(settings.roomWord);
    m_room.Process(m_voice, frames);
    float voiceGain = std::clamp(settings.voiceGain, 0, 200) / 100.0f;
    float musicGain = std::clamp(settings.musicGain, 0, 200) / 100.0f;
    for (int i = 0; i < frames; ++i) {
        int64_t at = start + i;
        float left = 0.0f, right = 0.0f;
        if (at >= 0 && at < total) {
            left = stems.Music()[2 * at] * kFromPcm * musicGain;
            right = stems.Music()[2 * at + 1] * kFromPcm * musicGain;
        }
        float voice = m_voice[i] * voiceGain;
        stereo[2 * i] = left + voice;
        stereo[2 * i + 1] = right + voice;
    }
    // Both gains can reach 2.0, so full-scale voice and music may sum to 4.0 before this.
    m_limiter.Process(stereo, frames);
}

void MixRenderer::Reset() {
    m_room.Reset();
    m_limiter.Reset();
}

}  // namespace karvona
