// The take mixed as the member hears it in the audition and gets it saved: the music
// times its gain plus the voice, moved by the delay and through the room effect, times
// its gain, then limited. Renders in order; playback and each save own one renderer.
#pragma once

#include <cstdint>

#include "mic/limiter.h"
#include "mic/room_effect.h"
#include "synth/stem_block.h"

namespace karvona {

class StemView;

struct MixSettings {
    int voiceGain = 100;   // 0..200, 100 leaves it
    int musicGain = 100;
    int delayMs = 0;       // -500..500; above 0 the voice comes later
    uint32_t roomWord = 0;
};

class MixRenderer {
public:
    static constexpr int kMaxFrames = kMaxBlockFrames;

    // Writes mix frames [start, start + frames) as interleaved stereo (full scale 1.0);
    // frames past the take are silent. `frames` at most kMaxFrames.
    void Render(const StemView& stems, int64_t start, int frames, const MixSettings& settings, float* stereo);
    // The effect tails and the limiter start afresh (a seek, a loop).
    void Reset();

private:
    RoomEffect m_room;
    Limiter m_limiter;
    float m_voice[kMaxFrames];
};

}  // namespace karvona
