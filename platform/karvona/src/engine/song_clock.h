// The song clock the lyric window reads from its own thread. After each block the audio
// side publishes what it rendered; readers turn that into the audible time: rendered -
// latency x tempo + (now - published) x tempo, capped at the rendered time, still unless
// playing, and never below what it returned before for the same song. The publication
// alternates between two slots, each with a sequence of its own, and a reader takes the
// newest whole one: a writer held up halfway through a slot (the scheduler took it away)
// never keeps a reader waiting, since the other slot is whole.
#pragma once

#include <atomic>
#include <cstdint>

namespace karvona {

struct ClockSnapshot {
    uint32_t serial = 0;        // the song's serial
    int state = 3;              // play state after the block
    int32_t renderedTime = 0;   // song time rendered so far, lyric units (ms x 1024)
    int64_t publishedNs = 0;    // monotonic time of the publication
    int32_t latencyMs = 0;      // output latency at that moment, wall milliseconds
    int tempoPercent = 100;
};

class SongClock {
public:
    // One writer: the audio side.
    void Publish(const ClockSnapshot& snapshot);
    ClockSnapshot Snapshot() const;

    // The audible song time at monotonic `nowNs`. With `stepped` it is the rendered time
    // (a stepped engine has no wall clock and no device).
    int32_t Read(int64_t nowNs, bool stepped);

private:
    struct Slot {
        std::atomic<uint32_t> sequence{0};   // odd while the writer fills it
        std::atomic<uint32_t> serial{0};
        std::atomic<int> state{3};
        std::atomic<int32_t> renderedTime{0};
        std::atomic<int64_t> publishedNs{0};
        std::atomic<int32_t> latencyMs{0};
        std::atomic<int> tempoPercent{100};
    };
    Slot m_slots[2];
    std::atomic<uint32_t> m_published{0};   // the newest whole slot is m_published % 2
    std::atomic<uint64_t> m_lastRead{0};    // serial << 32 | last time returned
};

int64_t MonotonicNs();

}  // namespace karvona
