// Puts each microphone sample where it belongs: beside the output frame that was being
// heard when it was sung. The voice reaches the audio side some frames after the sound
// it answers was rendered (the output buffer, the capture fragment, the rings between),
// so the aligner keeps a short history of the output blocks: which ring positions each
// one added to the take, the song time it played, and what it played. A sample that
// arrives `lag` frames behind the output is looked up there; it goes to the take ring at
// that block's ring position and to the analysis tap with that block's song time and
// output. Blocks over which the song stood still take no voice into the ring.
#pragma once

#include <cstdint>
#include <memory>

#include "take/analysis_tap.h"
#include "take/take_ring.h"

namespace karvona {

// What one output block was.
struct BlockFacts {
    int64_t outputFrame = 0;    // its first output frame
    int frames = 0;
    int64_t ringPosition = 0;   // the ring position its first advancing frame went to
    int advanced = 0;           // frames at its start over which the song moved
    uint32_t serial = 0;        // the song's serial; 0 when none plays
    int64_t songTicks = 0;      // song time at its first frame
    int tempo = 100;            // song ticks per advancing frame
    int key = 0;
};

class VoiceAligner {
public:
    // The furthest back a sample may be placed: 1.48 s of output.
    static constexpr int64_t kHistoryFrames = int64_t{1} << 16;

    VoiceAligner(TakeRing& ring, AnalysisTap& tap);

    // After the block's advancing frames went into the ring: its facts, the output it
    // played (interleaved stereo) and the monitor's part of it (mono).
    void RecordBlock(const BlockFacts& facts, const float* playedStereo, const float* monitorMono);
    // The voice taken during the block just recorded, sung `lagFrames` before the
    // output frames of that block were rendered.
    void PlaceVoice(const int16_t* mic, int frames, int64_t lagFrames);
    // A block without a microphone: no voice will come for anything rendered so far.
    void NoVoice();

private:
    static constexpr int kRecords = 4096;

    const BlockFacts* RecordOf(int64_t outputFrame) const;
    int64_t RingPositionOf(int64_t outputFrame) const;

    TakeRing& m_ring;
    AnalysisTap& m_tap;
    BlockFacts m_records[kRecords];
    int m_recordCount = 0;   // valid records, up to kRecords
    int m_newest = -1;
    std::unique_ptr<int16_t[]> m_played;    // kHistoryFrames, mono
    std::unique_ptr<int16_t[]> m_monitor;   // kHistoryFrames
    int16_t m_tapPlayed[AnalysisTap::kMaxSegmentFrames];
    int16_t m_tapMonitor[AnalysisTap::kMaxSegmentFrames];
};

}  // namespace karvona
