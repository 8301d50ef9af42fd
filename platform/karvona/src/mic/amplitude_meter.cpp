// Sliding peak-to-peak over whole blocks.
#include "mic/amplitude_meter.h"

#include <algorithm>

namespace karvona {

// Stores each block's lowest and highest sample in a ring, then publishes the spread across the
// newest blocks that together fill the window; Silence empties the ring so old peaks cannot
// return.
void AmplitudeMeter::Feed(const int16_t* mono, int frames) {
    if (frames <= 0) return;
    int16_t low = mono[0], high = mono[0];
    for (int i = 1; i < frames; ++i) {
        low = std::min(low, mono[i]);
        high = std::max(high, mono[i]);
    }
    m_records[m_next] = {low, high, frames};
    m_next = (m_next + 1) % kRecords;
    int covered = 0, lowest = 32767, highest = -32768;
    // Whole blocks are taken: with 512-frame blocks the walk stops after five, 2560 frames for a
    // 2205-frame window.
    for (int back = 1; back <= kRecords && covered < kWindowFrames; ++back) {
        const Extremes& record = m_records[(m_next - back + kRecords) % kRecords];
        if (record.frames == 0) break;
        lowest = std::min<int>(lowest, record.low);
        highest = std::max<int>(highest, record.high);
        covered += record.frames;
    }
    m_published.store(highest - lowest, std::memory_order_relaxed);
}

void AmplitudeMeter::Silence() {
    for (Extremes& record : m_records) record = {};
    m_published.store(0, std::memory_order_relaxed);
}

}  // namespace karvona
