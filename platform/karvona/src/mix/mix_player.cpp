// Mix playback on the audio side.
#include "mix/mix_player.h"

#include <algorithm>

#include "mix/stem_view.h"

namespace karvona {

// Adds the looping mix to the output in runs that stop at the block's end or the take's end,
// whichever is nearer. The renderer carries effect state from run to run, so Play, Seek and a wrap
// inside a block reset it. The stems pointer and the pause flag are plain fields for the audio
// side alone; other threads see just the two atomics.
void MixPlayer::Play(const StemView* stems) {
    m_stems = stems;
    m_paused = false;
    m_renderer.Reset();
    m_position.store(0, std::memory_order_relaxed);
    m_playing.store(stems != nullptr, std::memory_order_relaxed);
}

void MixPlayer::Pause(bool paused) { m_paused = paused; }

void MixPlayer::Stop() {
    m_stems = nullptr;
    m_paused = false;
    m_position.store(0, std::memory_order_relaxed);
    m_playing.store(false, std::memory_order_relaxed);
}

void MixPlayer::Seek(int64_t frame) {
    if (m_stems == nullptr) return;
    m_renderer.Reset();
    // The inner max keeps the upper bound at 0 for an empty take; a bound of -1 would break
    // std::clamp.
    m_position.store(std::clamp<int64_t>(frame, 0, std::max<int64_t>(0, m_stems->Frames() - 1)), std::memory_order_relaxed);
}

void MixPlayer::Render(int frames, const MixSettings& settings, float* stereo) {
    if (m_stems == nullptr || m_paused || m_stems->Frames() == 0) return;
    int done = 0;
    int64_t position = m_position.load(std::memory_order_relaxed);
    while (done < frames) {
        if (position >= m_stems->Frames()) {   // the replay goes round again
            position = 0;
            m_renderer.Reset();
        }
        // With 20 frames left in a long take and 64 wanted, the first run is 20 and the second 44
        // from the start.
        int run = static_cast<int>(std::min<int64_t>(frames - done, m_stems->Frames() - position));
        m_renderer.Render(*m_stems, position, run, settings, m_block);
        for (int i = 0; i < 2 * run; ++i) stereo[2 * done + i] += m_block[i];
        position += run;
        done += run;
    }
    m_position.store(position >= m_stems->Frames() ? 0 : position, std::memory_order_relaxed);
}

}  // namespace karvona
