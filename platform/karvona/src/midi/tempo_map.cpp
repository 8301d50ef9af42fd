// Piecewise-linear tick to microsecond conversion.
#include "midi/tempo_map.h"

#include <algorithm>

namespace karvona {
namespace {
// Turns tempo events into stretches of constant tempo and converts a tick by extending its
// stretch's start time at that tempo. FromSmf gathers the changes, sorts them and appends
// segments, taking each start time from the segments already there, so the order of appending
// matters. The constructor's segment at tick 0 covers the ticks before the first change and gives
// every lookup an answer.
constexpr uint32_t kDefaultMicrosPerQuarter = 500000;   // 120 beats a minute
}

TempoMap::TempoMap(int ppq) : m_ppq(ppq) { m_segments.push_back({0, 0, kDefaultMicrosPerQuarter}); }

std::optional<TempoMap> TempoMap::FromSmf(const SmfFile& file) {
    struct Change {
        uint32_t tick;
        uint32_t microsPerQuarter;
    };
    std::vector<Change> changes;
    for (const SmfTrack& track : file.tracks) {
        for (const SmfEvent& event : track.events) {
            if (!event.IsMeta() || event.data1 != kMetaTempo) continue;
            auto p = reinterpret_cast<const uint8_t*>(file.Payload(event).data());   // length 3, checked by the reader
            // Big-endian: the bytes 07 A1 20 give 500000.
            uint32_t value = (static_cast<uint32_t>(p[0]) << 16) | (p[1] << 8) | p[2];
            if (value == 0) return std::nullopt;
            changes.push_back({event.tick, value});
        }
    }
    // Tracks are read one after another, so ticks arrive out of order. Stability keeps the reading
    // order at equal ticks, on which the overwrite below relies.
    std::stable_sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) { return a.tick < b.tick; });
    TempoMap map(file.ppq);
    for (const Change& change : changes) {
        Segment& last = map.m_segments.back();
        // Overwriting avoids a segment of no length; a change at tick 0 replaces the default tempo
        // this way.
        if (change.tick == last.tick) {
            last.microsPerQuarter = change.microsPerQuarter;
            continue;
        }
        // Must run before the push, while the old tempo is still last: at 480 ppq and the default
        // tempo, a change at tick 960 starts at 1000000.
        int64_t micros = map.TickToMicros(change.tick);
        map.m_segments.push_back({change.tick, micros, change.microsPerQuarter});
    }
    return map;
}

const TempoMap::Segment& TempoMap::SegmentAt(uint64_t tick) const {
    // Finds the first segment starting after the tick, so a tick exactly on a change already has
    // the new tempo.
    auto after = std::upper_bound(m_segments.begin(), m_segments.end(), tick,
                                  [](uint64_t t, const Segment& s) { return t < s.tick; });
    return *(after - 1);   // the first segment starts at tick 0
}

int64_t TempoMap::TickToMicros(uint64_t tick) const {
    const Segment& segment = SegmentAt(tick);
    // Ticks fit 32 bits and tempos 24, so the product stays far inside 64 bits.
    return segment.micros + static_cast<int64_t>((tick - segment.tick) * segment.microsPerQuarter / m_ppq);
}

uint32_t TempoMap::MicrosPerQuarterAt(uint64_t tick) const { return SegmentAt(tick).microsPerQuarter; }

}  // namespace karvona
