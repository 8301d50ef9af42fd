// Publication in two slots and the audible-time formula.
#include "engine/song_clock.h"

#include <time.h>

#include <algorithm>

namespace karvona {

int64_t MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void SongClock::Publish(const ClockSnapshot& s) {
    const uint32_t published = m_published.load(std::memory_order_relaxed);
    Slot& slot = m_slots[(published + 1) % 2];   // the one readers are not sent to
    uint32_t sequence = slot.sequence.load(std::memory_order_relaxed);
    slot.sequence.store(sequence + 1, std::memory_order_relaxed);   // odd: a write is under way
    std::atomic_thread_fence(std::memory_order_release);
    slot.serial.store(s.serial, std::memory_order_relaxed);
    slot.state.store(s.state, std::memory_order_relaxed);
    slot.renderedTime.store(s.renderedTime, std::memory_order_relaxed);
    slot.publishedNs.store(s.publishedNs, std::memory_order_relaxed);
    slot.latencyMs.store(s.latencyMs, std::memory_order_relaxed);
    slot.tempoPercent.store(s.tempoPercent, std::memory_order_relaxed);
    slot.sequence.store(sequence + 2, std::memory_order_release);
    m_published.store(published + 1, std::memory_order_release);
}

ClockSnapshot SongClock::Snapshot() const {
    ClockSnapshot s;
    // A slot found mid-write is the older one, rewritten after a newer was published:
    // looking again finds the newer, whole. Only a writer that moved on twice meanwhile
    // makes a reader look again.
    for (;;) {
        const Slot& slot = m_slots[m_published.load(std::memory_order_acquire) % 2];
        uint32_t before = slot.sequence.load(std::memory_order_acquire);
        if (before & 1u) continue;
        s.serial = slot.serial.load(std::memory_order_relaxed);
        s.state = slot.state.load(std::memory_order_relaxed);
        s.renderedTime = slot.renderedTime.load(std::memory_order_relaxed);
        s.publishedNs = slot.publishedNs.load(std::memory_order_relaxed);
        s.latencyMs = slot.latencyMs.load(std::memory_order_relaxed);
        s.tempoPercent = slot.tempoPercent.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (slot.sequence.load(std::memory_order_relaxed) == before) return s;
    }
}

int32_t SongClock::Read(int64_t nowNs, bool stepped) {
    ClockSnapshot s = Snapshot();
    int64_t time = s.renderedTime;
    if (!stepped && s.state == 1) {
        // Lyric units per wall nanosecond at tempo p %: 1024 / 1e6 x p / 100.
        int64_t sincePublished = std::max<int64_t>(0, nowNs - s.publishedNs);
        int64_t ahead = sincePublished * 1024 / 1000000 * s.tempoPercent / 100;
        int64_t behind = static_cast<int64_t>(s.latencyMs) * 1024 * s.tempoPercent / 100;
        time = std::clamp<int64_t>(time - behind + ahead, 0, s.renderedTime);
    } else if (!stepped) {
        int64_t behind = static_cast<int64_t>(s.latencyMs) * 1024 * s.tempoPercent / 100;
        time = std::max<int64_t>(0, time - behind);
    }
    // Never backwards within one song: readers may race each other here.
    uint64_t mine = (static_cast<uint64_t>(s.serial) << 32) | static_cast<uint32_t>(time);
    uint64_t last = m_lastRead.load(std::memory_order_relaxed);
    while (true) {
        bool sameSong = (last >> 32) == s.serial;
        if (sameSong && static_cast<uint32_t>(last) >= static_cast<uint32_t>(time)) return static_cast<int32_t>(static_cast<uint32_t>(last));
        if (!sameSong && (last >> 32) > s.serial) return static_cast<int32_t>(time);   // a newer song was read already
        if (m_lastRead.compare_exchange_weak(last, mine, std::memory_order_relaxed)) return static_cast<int32_t>(time);
    }
}

}  // namespace karvona
