// Ticks to song time through the file's tempo changes.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "midi/smf.h"

namespace karvona {

class TempoMap {
public:
    TempoMap() : TempoMap(480) {}
    explicit TempoMap(int ppq);
    // Every tempo event of every track; at one tick the last one read wins. nullopt
    // for a tempo of 0, which would stop time.
    static std::optional<TempoMap> FromSmf(const SmfFile& file);

    int64_t TickToMicros(uint64_t tick) const;
    int Ppq() const { return m_ppq; }
    uint32_t MicrosPerQuarterAt(uint64_t tick) const;

private:
    struct Segment {
        uint64_t tick;
        int64_t micros;
        uint32_t microsPerQuarter;
    };
    const Segment& SegmentAt(uint64_t tick) const;

    int m_ppq;
    std::vector<Segment> m_segments;   // sorted by tick; the first starts at 0
};

}  // namespace karvona
