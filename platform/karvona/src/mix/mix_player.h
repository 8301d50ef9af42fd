// The mix played through the output, looping, on the audio side: the audition and the
// replay listen to it while the member moves the gains and the delay. The stems are
// handed over by command and stay the caller's; the position is published for the
// callers' clocks.
#pragma once

#include <atomic>
#include <cstdint>

#include "mix/mix_renderer.h"

namespace karvona {

class MixPlayer {
public:
    // --- audio side ---
    void Play(const StemView* stems);   // from the start
    void Pause(bool paused);
    void Stop();
    void Seek(int64_t frame);
    // Adds the next `frames` of the mix to `stereo`; loops at the take's end.
    void Render(int frames, const MixSettings& settings, float* stereo);
    const StemView* InUse() const { return m_stems; }

    // --- any thread ---
    int64_t Position() const { return m_position.load(std::memory_order_relaxed); }
    bool Playing() const { return m_playing.load(std::memory_order_relaxed); }

private:
    const StemView* m_stems = nullptr;
    bool m_paused = false;
    MixRenderer m_renderer;
    float m_block[MixRenderer::kMaxFrames * 2];
    std::atomic<int64_t> m_position{0};
    std::atomic<bool> m_playing{false};
};

}  // namespace karvona
