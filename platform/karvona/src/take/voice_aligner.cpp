// The history lookup and the placement.
#include "take/voice_aligner.h"

#include <algorithm>

#include "mic/limiter.h"

namespace karvona {
namespace {

constexpr int64_t kHistoryMask = VoiceAligner::kHistoryFrames - 1;

}  // namespace

VoiceAligner::VoiceAligner(TakeRing& ring, AnalysisTap& tap)
    : m_ring(ring),
      m_tap(tap),
      m_played(std::make_unique<int16_t[]>(static_cast<size_t>(kHistoryFrames))),
      m_monitor(std::make_unique<int16_t[]>(static_cast<size_t>(kHistoryFrames))) {}

void VoiceAligner::RecordBlock(const BlockFacts& facts, const float* playedStereo, const float* monitorMono) {
    m_newest = (m_newest + 1) % kRecords;
    m_records[m_newest] = facts;
    m_recordCount = std::min(m_recordCount + 1, kRecords);
    for (int f = 0; f < facts.frames; ++f) {
        int64_t slot = (facts.outputFrame + f) & kHistoryMask;
        m_played[slot] = FloatToPcm16(0.5f * (playedStereo[2 * f] + playedStereo[2 * f + 1]));
        m_monitor[slot] = FloatToPcm16(monitorMono[f]);
    }
}

const BlockFacts* VoiceAligner::RecordOf(int64_t outputFrame) const {
    for (int back = 0; back < m_recordCount; ++back) {
        const BlockFacts& record = m_records[(m_newest - back + kRecords) % kRecords];
        if (outputFrame >= record.outputFrame + record.frames) return nullptr;   // newer than the history
        if (outputFrame >= record.outputFrame) return &record;
    }
    return nullptr;
}

int64_t VoiceAligner::RingPositionOf(int64_t outputFrame) const {
    if (const BlockFacts* record = RecordOf(outputFrame))
        return record->ringPosition + std::min<int64_t>(outputFrame - record->outputFrame, record->advanced);
    return m_ring.MusicEnd();
}

void VoiceAligner::PlaceVoice(const int16_t* mic, int frames, int64_t lagFrames) {
    if (m_recordCount == 0 || frames <= 0) return;
    const BlockFacts& newest = m_records[m_newest];
    int64_t oldestKept = std::max(newest.outputFrame + newest.frames - kHistoryFrames, m_records[(m_newest - m_recordCount + 1 + kRecords) % kRecords].outputFrame);
    lagFrames = std::clamp<int64_t>(lagFrames, 0, kHistoryFrames - frames);
    int64_t first = newest.outputFrame - lagFrames;
    int j = 0;
    while (j < frames) {
        int64_t at = first + j;
        const BlockFacts* record = at >= oldestKept ? RecordOf(at) : nullptr;
        if (record == nullptr) {   // before the history (just started): nothing to place it by
            ++j;
            continue;
        }
        int offset = static_cast<int>(at - record->outputFrame);
        // A run within one record, and within its moving or its still part.
        bool moving = offset < record->advanced;
        int runEnd = moving ? record->advanced : record->frames;
        int run = std::min(frames - j, runEnd - offset);
        if (moving)
            for (int i = 0; i < run; ++i) m_ring.PutVoice(record->ringPosition + offset + i, mic[j + i]);
        if (m_tap.Enabled()) {
            TapSegment segment;
            segment.serial = record->serial;
            segment.playing = moving;
            segment.songTicks = record->songTicks + static_cast<int64_t>(moving ? offset : record->advanced) * record->tempo;
            segment.ticksPerFrame = moving ? record->tempo : 0;
            segment.key = record->key;
            segment.frames = run;
            for (int i = 0; i < run; ++i) {
                int64_t slot = (at + i) & kHistoryMask;
                m_tapPlayed[i] = m_played[slot];
                m_tapMonitor[i] = m_monitor[slot];
            }
            m_tap.Write(segment, mic + j, m_tapPlayed, m_tapMonitor);
        }
        j += run;
    }
    m_ring.SetVoiceFinal(RingPositionOf(first + frames));
}

void VoiceAligner::NoVoice() { m_ring.SetVoiceFinal(m_ring.MusicEnd()); }

}  // namespace karvona
