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

int64_t VoiceAligner::PlaceVoice(const int16_t* mic, int count, int64_t serverLagFrames, const EchoReading& echo) {
    const int64_t delayFrames = echo.delayFrames;
    if (m_recordCount == 0) return 0;
    const BlockFacts& newest = m_records[m_newest];
    const int64_t newestEnd = newest.outputFrame + newest.frames;
    // The samples run on from where the last block's ended, so the voice keeps its every
    // sample in step through the jitter left in the server's figures; a placement that
    // stays apart from them for a quarter of a second (an output that ran dry and plays
    // later, two device clocks apart), or is very far at once (a backlog dropped), starts
    // again from them; once the delay is measured, only by more than the figures wander.
    const int64_t target = newest.outputFrame - std::clamp<int64_t>(serverLagFrames, 0, kHistoryFrames);
    const int64_t apart = std::llabs(m_serverNext - target);
    m_framesApart = apart > (echo.measured ? kMeasuredDriftFrames : kDriftFrames) ? m_framesApart + newest.frames : 0;
    if (!m_continuing || apart > kJumpFrames || m_framesApart > kDriftForFrames) {
        m_serverNext = target;
        m_framesApart = 0;
    }
    m_continuing = true;
    const int64_t serverFirst = m_serverNext;
    m_serverNext += count;
    if (count <= 0) return serverFirst;

    // Where the voice was sung: as much earlier as the speakers were measured to be later,
    // and never beside a frame not rendered yet.
    const int64_t first = std::min(serverFirst - delayFrames, newestEnd - count);
    const int64_t oldestKept = std::max(newestEnd - kHistoryFrames, m_records[(m_newest - m_recordCount + 1 + kRecords) % kRecords].outputFrame);
    // The reference sits ahead of the speakers' sound in the microphone by its offset plus
    // the measured delay; it moves only when that falls outside the canceller's reach.
    const int64_t echoLead = m_referenceOffset + delayFrames;
    if (echoLead < kLeastLeadFrames || echoLead > kMostLeadFrames) m_referenceOffset = kReferenceLeadFrames - delayFrames;
    // ...taken from what has been rendered.
    const int64_t referenceOffset = std::min(m_referenceOffset, newestEnd - (serverFirst + count));
    const int64_t lead = referenceOffset + (serverFirst - first);
    const int echoLeadNow = static_cast<int>(std::clamp<int64_t>(referenceOffset + delayFrames, 0, kMostLeadFrames));
    int j = 0;
    while (j < count) {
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
        int run = std::min(count - j, runEnd - offset);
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
            segment.echoLead = echoLeadNow;
            segment.bleedGain = echo.bleedGain;
            segment.pathUnsure = echo.unsure;
            for (int i = 0; i < run; ++i) {
                int64_t slot = (at + i + lead) & kHistoryMask;
                m_tapPlayed[i] = m_played[slot];
                m_tapMonitor[i] = m_monitor[slot];
            }
            m_tap.Write(segment, mic + j, m_tapPlayed, m_tapMonitor);
        }
        j += run;
    }
    m_ring.SetVoiceFinal(RingPositionOf(first + count));
    return serverFirst;
}

void VoiceAligner::NoVoice() {
    m_continuing = false;
    m_ring.SetVoiceFinal(m_ring.MusicEnd());
}
}  // namespace karvona
