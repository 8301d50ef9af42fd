// Ring storage of the take's two stems.
#include "take/take_ring.h"

#include <algorithm>
#include <cstring>

#include "mic/limiter.h"

namespace karvona {
namespace {

// Keeps the latest kFrames of music and voice under shared, ever-growing positions, with the mask
// turning a position into a slot. AppendMusic opens new frames, PutVoice fills in their voice
// afterwards, and SetVoiceFinal closes them to further change.
constexpr int64_t kRingMask = TakeRing::kFrames - 1;

}  // namespace

TakeRing::TakeRing()
    : m_music(std::make_unique<int16_t[]>(static_cast<size_t>(kFrames) * 2)),
      m_voice(std::make_unique<int16_t[]>(static_cast<size_t>(kFrames))) {}

void TakeRing::AppendMusic(const float* stereo, int frames) {
    int64_t end = m_musicEnd.load(std::memory_order_relaxed);
    for (int f = 0; f < frames; ++f) {
        int64_t slot = (end + f) & kRingMask;
        m_music[2 * slot] = FloatToPcm16(stereo[2 * f]);
        m_music[2 * slot + 1] = FloatToPcm16(stereo[2 * f + 1]);
        // Silence until PutVoice supplies a sample; otherwise the voice from one lap earlier would
        // remain in the slot.
        m_voice[slot] = 0;
    }
    m_musicEnd.store(end + frames, std::memory_order_release);
}

void TakeRing::PutVoice(int64_t position, int16_t sample) {
    if (position < m_voiceFinal.load(std::memory_order_relaxed) || position >= MusicEnd()) return;
    m_voice[position & kRingMask] = sample;
}

void TakeRing::SetVoiceFinal(int64_t position) {
    // Held to the music's end, as frames not yet appended would otherwise count as final and
    // PutVoice would refuse their voice. The mark never moves back.
    int64_t final = std::min(position, MusicEnd());
    if (final > m_voiceFinal.load(std::memory_order_relaxed)) m_voiceFinal.store(final, std::memory_order_release);
}

bool TakeRing::Read(int64_t from, int frames, int16_t* musicStereo, int16_t* voice) const {
    for (int f = 0; f < frames; ++f) {
        int64_t slot = (from + f) & kRingMask;
        musicStereo[2 * f] = m_music[2 * slot];
        musicStereo[2 * f + 1] = m_music[2 * slot + 1];
        voice[f] = m_voice[slot];
    }
    // Frames the audio side wrote over while we copied are lost: it is kFrames ahead.
    return m_musicEnd.load(std::memory_order_acquire) - from <= kFrames;
}

}  // namespace karvona
