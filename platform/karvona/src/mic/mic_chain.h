// The microphone as the singer hears it: the raw voice times the monitor gain (v/64),
// through the room effect. The raw voice itself goes unchanged to the take and to the
// analysis; only this monitor copy carries gain and effects.
#pragma once

#include <cstdint>

#include "mic/room_effect.h"

namespace karvona {

// MicSetVolume's range and the value that leaves the voice as it is.
inline constexpr int kMicVolumeMax = 128;
inline constexpr int kMicVolumeUnity = 64;

class MicChain {
public:
    // Writes the monitor signal (mono, full scale 1.0) for `frames` raw samples.
    void Process(const int16_t* raw, int frames, int volume, uint32_t roomWord, float* monitor);
    void Reset() { m_room.Reset(); }

private:
    RoomEffect m_room;
};

}  // namespace karvona
