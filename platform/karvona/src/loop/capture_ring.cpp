// The capture ring's two sides.
#include "loop/capture_ring.h"

#include <algorithm>
#include <cstring>

namespace karvona {

CaptureRing::CaptureRing() : m_samples(std::make_unique<int16_t[]>(kFrames)) {}

void CaptureRing::Push(const int16_t* mono, int frames, int64_t firstFrameNs) {
    uint32_t head = m_head.load(std::memory_order_relaxed);
    uint32_t stampHead = m_stampHead.load(std::memory_order_relaxed);
    // The audio side keeps the ring nearly empty; a ring that fills means it is not
    // taking (no loop yet): the newest samples are the ones worth keeping, so push anyway
    // and let the taker skip to them.
    for (int i = 0; i < frames; ++i) m_samples[(head + static_cast<uint32_t>(i)) & (kFrames - 1)] = mono[i];
    m_stamps[stampHead % kStamps] = {head, firstFrameNs};
    m_stampHead.store(stampHead + 1, std::memory_order_release);
    m_head.store(head + static_cast<uint32_t>(frames), std::memory_order_release);
}

void CaptureRing::Restart() { m_restarts.fetch_add(1, std::memory_order_release); }

int64_t CaptureRing::TimeOf(uint32_t position) const {
    // The newest stamp at or before the position.
    for (uint32_t at = m_stampHead.load(std::memory_order_acquire); at != m_stampTail; --at) {
        const Stamp& stamp = m_stamps[(at - 1) % kStamps];
        if (static_cast<int32_t>(position - stamp.position) >= 0)
            return stamp.ns + static_cast<int64_t>(position - stamp.position) * 1000000000 / 44100;
    }
    return -1;
}

int64_t CaptureRing::Take(int16_t* mono, int frames, int slackFrames) {
    uint32_t head = m_head.load(std::memory_order_acquire);
    uint32_t restarts = m_restarts.load(std::memory_order_acquire);
    if (restarts != m_restartsSeen) {   // a new device: start from what it gives now
        m_restartsSeen = restarts;
        m_tail = head;
    }
    uint32_t waiting = head - m_tail;
    if (waiting > kFrames / 2 || waiting > static_cast<uint32_t>(frames + slackFrames)) {
        // Too much waits: keep the newest, so the voice stays close to the music.
        m_tail = head - std::min<uint32_t>(waiting, static_cast<uint32_t>(frames + slackFrames / 2));
        waiting = head - m_tail;
    }
    // Stamps older than the fragment holding the tail are no longer needed.
    uint32_t stampHead = m_stampHead.load(std::memory_order_acquire);
    if (stampHead - m_stampTail > kStamps) m_stampTail = stampHead - kStamps;
    while (m_stampTail + 1 != stampHead && static_cast<int32_t>(m_tail - m_stamps[(m_stampTail + 1) % kStamps].position) >= 0)
        ++m_stampTail;
    int64_t firstNs = waiting > 0 ? TimeOf(m_tail) : -1;
    uint32_t taken = std::min<uint32_t>(waiting, static_cast<uint32_t>(frames));
    for (uint32_t i = 0; i < taken; ++i) mono[i] = m_samples[(m_tail + i) & (kFrames - 1)];
    std::memset(mono + taken, 0, sizeof(int16_t) * (static_cast<uint32_t>(frames) - taken));
    m_tail += taken;
    return firstNs;
}

}  // namespace karvona
