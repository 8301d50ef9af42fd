// Gain, then room.
#include "mic/mic_chain.h"

#include <algorithm>

namespace karvona {

// Scales 16-bit samples to floats, volume 128 giving twice unity, then applies the room in place,
// reconfigured only for a new word.
void MicChain::Process(const int16_t* raw, int frames, int volume, uint32_t roomWord, float* monitor) {
    float gain = static_cast<float>(std::clamp(volume, 0, kMicVolumeMax)) / kMicVolumeUnity / 32768.0f;
    for (int i = 0; i < frames; ++i) monitor[i] = raw[i] * gain;
    m_room.Configure(roomWord);
    m_room.Process(monitor, frames);
}

}  // namespace karvona
