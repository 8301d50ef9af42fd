// The capture ring's two sides.
#include "loop/capture_ring.h"

#include <algorithm>
#include <cstring>

namespace karvona {

// Carries samples one way between two threads without a lock: Push alone moves the heads and Take
// alone the tails, and each reads the other's with acquire. These counters run on freely and wrap
// at 32 bits, so differences give fill levels and masking gives slots. Each accepted fragment also
// leaves a stamp, from which TimeOf works out when a given sample was captured.
CaptureRing::CaptureRing() : m_samples(std::make_unique<int16_t[]>(kFrames)) {}

void CaptureRing::Push(const int16_t* mono, int frames, int64_t firstFrameNs) {
    uint32_t head = m_head.load(std::memory_order_relaxed);
    uint32_t stampHead = m_stampHead.load(std::memory_order_relaxed);
    // Refusal is all or nothing: a fragment lacking room for its samples or its stamp is dropped
    // whole, so no samples go in without a time.
    if (frames <= 0 || head - m_tail.load(std::memory_order_acquire) + static_cast<uint32_t>(frames) > kFrames ||
        stampHead - m_stampTail.load(std::memory_order_acquire) >= kStamps)
        return;
    for (int i = 0; i < frames; ++i) m_samples[(head + static_cast<uint32_t>(i)) & (kFrames - 1)] = mono[i];
    m_stamps[stampHead % kStamps] = {head, firstFrameNs};
    // The stamp goes out before the samples, so a reader that sees the new head also finds its
    // time.
    m_stampHead.store(stampHead + 1, std::memory_order_release);
    m_head.store(head + static_cast<uint32_t>(frames), std::memory_order_release);
}

void CaptureRing::Restart() { m_restarts.fetch_add(1, std::memory_order_release); }

int64_t CaptureRing::TimeOf(uint32_t position) const {
    // The newest stamp at or before the position.
    uint32_t oldest = m_stampTail.load(std::memory_order_relaxed);
    for (uint32_t at = m_stampHead.load(std::memory_order_acquire); at != oldest; --at) {
        const Stamp& stamp = m_stamps[(at - 1) % kStamps];
        // The signed difference keeps the order right across the wrap. A position 441 frames past
        // its stamp is 10 ms later.
        if (static_cast<int32_t>(position - stamp.position) >= 0)
            return stamp.ns + static_cast<int64_t>(position - stamp.position) * 1000000000 / 44100;
    }
    return -1;
}

int CaptureRing::Take(int16_t* mono, int frames, int slackFrames, int64_t& firstNs) {
    uint32_t head = m_head.load(std::memory_order_acquire);
    uint32_t tail = m_tail.load(std::memory_order_relaxed);
    uint32_t restarts = m_restarts.load(std::memory_order_acquire);
    if (restarts != m_restartsSeen) {   // a new device: start from what it gives now
        m_restartsSeen = restarts;
        tail = head;
    }
    uint32_t waiting = head - tail;
    if (waiting > static_cast<uint32_t>(frames) + kBacklogFrames) {
        // Nobody took for a while: keep the newest, so the voice stays close to the music.
        tail = head - static_cast<uint32_t>(frames + slackFrames / 2);
        waiting = head - tail;
    }
    // Stamps older than the fragment holding the tail are no longer needed.
    uint32_t stampHead = m_stampHead.load(std::memory_order_acquire);
    uint32_t stampTail = m_stampTail.load(std::memory_order_relaxed);
    while (stampTail + 1 != stampHead && stampTail != stampHead &&
           static_cast<int32_t>(tail - m_stamps[(stampTail + 1) % kStamps].position) >= 0)
        ++stampTail;
    m_stampTail.store(stampTail, std::memory_order_release);
    firstNs = waiting > 0 ? TimeOf(tail) : -1;
    // With 256 frames a block, a long queue gives up to 288, so 32 frames of backlog drain per
    // block.
    uint32_t most = waiting > static_cast<uint32_t>(frames + slackFrames) ? static_cast<uint32_t>(MaxTake(frames)) : static_cast<uint32_t>(frames);
    uint32_t taken = std::min(waiting, most);
    for (uint32_t i = 0; i < taken; ++i) mono[i] = m_samples[(tail + i) & (kFrames - 1)];
    if (taken < static_cast<uint32_t>(frames)) std::memset(mono + taken, 0, sizeof(int16_t) * (static_cast<uint32_t>(frames) - taken));
    // Stored after the copy, since from here on Push may reuse these slots.
    m_tail.store(tail + taken, std::memory_order_release);
    return static_cast<int>(taken);
}

}  // namespace karvona
