// What the audio side tells the take writer: where, by ring position, a take's recording
// begins, pauses, goes on and ends. The writer copies the ring between those marks.
#pragma once

#include <cstdint>

#include "engine/spsc_ring.h"

namespace karvona {

enum class TakeEventKind : uint8_t { Begin, Suspend, Resume, End };

struct TakeEvent {
    TakeEventKind kind = TakeEventKind::End;
    uint32_t takeId = 0;
    int64_t position = 0;   // ring position
};

using TakeEventRing = SpscRing<TakeEvent, 64>;

}  // namespace karvona
