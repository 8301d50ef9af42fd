// Two single-producer single-consumer rings: segment headers and their samples.
#include "take/analysis_tap.h"

#include <algorithm>

namespace karvona {

// Passes segments from one writer to one reader through two rings that move together: a header
// entry names the first of its frames in the sample ring. Heads belong to the writer and tails to
// the reader, and all four counters run on freely, being reduced to a slot only on access. Both
// ring sizes are powers of two, so the slots stay in sequence when a counter wraps.
AnalysisTap::AnalysisTap() : m_samples(std::make_unique<int16_t[]>(static_cast<size_t>(kFrames) * 3)) {}

void AnalysisTap::Write(const TapSegment& segment, const int16_t* mic, const int16_t* played, const int16_t* monitor) {
    if (!Enabled() || segment.frames <= 0) return;
    int frames = std::min(segment.frames, kMaxSegmentFrames);
    uint32_t segmentHead = m_segmentHead.load(std::memory_order_relaxed);
    uint32_t frameHead = m_frameHead.load(std::memory_order_relaxed);
    // Unsigned subtraction gives the fill level even across a wrap: head 2 and tail 4294967290
    // make 8. Both rings need room before anything is written, so no segment is stored in part.
    if (segmentHead - m_segmentTail.load(std::memory_order_acquire) == kSegments ||
        kFrames - (frameHead - m_frameTail.load(std::memory_order_acquire)) < static_cast<uint32_t>(frames)) {
        m_dropped.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    for (int i = 0; i < frames; ++i) {
        uint32_t slot = (frameHead + static_cast<uint32_t>(i)) & (kFrames - 1);
        m_samples[3 * slot] = mic[i];
        m_samples[3 * slot + 1] = played[i];
        m_samples[3 * slot + 2] = monitor[i];
    }
    Entry& entry = m_entries[segmentHead % kSegments];
    entry.segment = segment;
    entry.segment.frames = frames;
    entry.firstFrame = frameHead;
    m_frameHead.store(frameHead + static_cast<uint32_t>(frames), std::memory_order_release);
    // Stored last, since the reader looks only at this head: seeing it move guarantees the entry
    // and samples are complete.
    m_segmentHead.store(segmentHead + 1, std::memory_order_release);
}

bool AnalysisTap::Read(TapSegment& segment, int16_t* mic, int16_t* played, int16_t* monitor) {
    uint32_t segmentTail = m_segmentTail.load(std::memory_order_relaxed);
    if (segmentTail == m_segmentHead.load(std::memory_order_acquire)) return false;
    const Entry& entry = m_entries[segmentTail % kSegments];
    segment = entry.segment;
    for (int i = 0; i < segment.frames; ++i) {
        uint32_t slot = (entry.firstFrame + static_cast<uint32_t>(i)) & (kFrames - 1);
        mic[i] = m_samples[3 * slot];
        played[i] = m_samples[3 * slot + 1];
        monitor[i] = m_samples[3 * slot + 2];
    }
    m_frameTail.store(entry.firstFrame + static_cast<uint32_t>(segment.frames), std::memory_order_release);
    m_segmentTail.store(segmentTail + 1, std::memory_order_release);
    return true;
}

}  // namespace karvona
