// Puts each microphone sample where it belongs: beside the output frame that was being
// heard when it was sung. The voice reaches the audio side some frames after the sound
// it answers was rendered (the output buffer, the capture fragment, the rings between),
// so the aligner keeps a short history of the output blocks: which ring positions each
// one added to the take, the song time it played, and what it played. A sample is looked
// up there; it goes to the take ring at that block's ring position and to the analysis
// tap with that block's song time and output. Blocks over which the song stood still take
// no voice into the ring.
//
// Where a sample lies comes in two parts: the sound server's figures (the devices'
// buffers) place it first, and the echo path's measured delay, what lies beyond them,
// moves it further back. Samples run on from one block to the next whatever the figures
// jitter, so the speakers' sound in the microphone keeps a fixed distance from what was
// played, as the canceller needs.
//
// The output handed to the tap beside each sample (the canceller's reference) is taken
// ahead of where the speakers' sound in it lies, so a leak placed a few milliseconds
// early by the estimate still comes after its reference. It moves only when the leak
// would fall outside 2..40 ms behind it, since the canceller learns the room afresh after
// each move.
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

// What the echo path's estimator says when a voice block is placed.
struct EchoReading {
    int64_t delayFrames = 0;   // how much later than the server's figures the speakers reach the microphone
    float bleedGain = 0;       // how loud they are there against what was played; 0: not known
    bool measured = false;     // the delay was found against the placement so far
    bool unsure = false;       // the path may have moved since the delay was found (see EchoPathTracker::Unsure)
};

class VoiceAligner {
public:
    // The furthest back a sample may be placed: 1.48 s of output.
    static constexpr int64_t kHistoryFrames = int64_t{1} << 16;
    // How far ahead of a sample its reference is taken when it moves (10 ms), and the
    // reach it may drift over before it moves (2..40 ms).
    static constexpr int64_t kReferenceLeadFrames = 441;
    static constexpr int64_t kLeastLeadFrames = 88;
    static constexpr int64_t kMostLeadFrames = 1764;
    // How far the running placement may lie from the server's figures: 10 ms for a
    // quarter of a second, or 150 ms at once. Once the speakers' delay has been measured
    // against the placement, the figures' own wander (their latencies are interpolated
    // between the server's reports, and a busy server reports late: ±20 ms over seconds)
    // moves nothing: each move would leave the measured delay, the canceller's reference
    // and the voice in the take wrong until the delay is found again. Only an output that
    // ran dry for 50 ms or more, heard that much later, is followed then.
    static constexpr int64_t kDriftFrames = 441;
    static constexpr int64_t kMeasuredDriftFrames = 2205;
    static constexpr int64_t kDriftForFrames = 11025;
    static constexpr int64_t kJumpFrames = 6615;

    VoiceAligner(TakeRing& ring, AnalysisTap& tap);

    // After the block's advancing frames went into the ring: its facts, the output it
    // played (interleaved stereo) and the monitor's part of it (mono).
    void RecordBlock(const BlockFacts& facts, const float* playedStereo, const float* monitorMono);
    // The voice taken during the block just recorded (`count` samples, fewer or more
    // than the block's frames as the capture brought them): the server's figures put its
    // first sample `serverLagFrames` before the block's first frame, and the speakers
    // reach the microphone as `echo` says. Returns where the server's figures put the
    // first sample, as the samples run on (the output frame axis).
    int64_t PlaceVoice(const int16_t* mic, int count, int64_t serverLagFrames, const EchoReading& echo);
    // A block without a microphone: no voice will come for anything rendered so far, and
    // the next voice starts afresh.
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
    bool m_continuing = false;      // the next samples run on from m_serverNext
    int64_t m_serverNext = 0;       // where the server's figures put the next sample
    int64_t m_framesApart = 0;      // how long the placement has lain far from the figures
    int64_t m_referenceOffset = kReferenceLeadFrames;   // the reference's lead over that place
    std::unique_ptr<int16_t[]> m_played;    // kHistoryFrames, mono
    std::unique_ptr<int16_t[]> m_monitor;   // kHistoryFrames
    int16_t m_tapPlayed[AnalysisTap::kMaxSegmentFrames];
    int16_t m_tapMonitor[AnalysisTap::kMaxSegmentFrames];
};

}  // namespace karvona
