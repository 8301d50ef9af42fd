// Room effect configuration.
#include "mic/room_effect.h"

#include "mic/room_presets.h"

namespace karvona {

void RoomEffect::Configure(uint32_t roomWord) {
    if (m_configured && roomWord == m_word) return;
    m_configured = true;
    m_word = roomWord;
    m_echo.Configure(EchoLevelOf(roomWord), EchoDepthOf(roomWord));
    m_reverb.Configure(RoomPresetOf(RoomModeOf(roomWord)).reverb);
}

void RoomEffect::Process(float* mono, int frames) {
    // A dry mode costs nothing; the tails of a previous mode stop with it.
    if (m_echo.Active()) m_echo.Process(mono, frames);
    if (m_reverb.Active()) m_reverb.Process(mono, frames);
}

void RoomEffect::Reset() {
    m_echo.Reset();
    m_reverb.Reset();
}

}  // namespace karvona
