// Echo then reverb, as a room mode sets them: the monitor has one, the mix playback and
// each save have their own, all configured from the same packed room word.
#pragma once

#include <cstdint>

#include "mic/echo.h"
#include "mic/reverb.h"

namespace karvona {

class RoomEffect {
public:
    // Reconfigures when the word differs from the one in force.
    void Configure(uint32_t roomWord);
    void Process(float* mono, int frames);
    void Reset();

private:
    Echo m_echo;
    Reverb m_reverb;
    uint32_t m_word = 0;
    bool m_configured = false;
};

}  // namespace karvona
