// The analysis's view of the singing: the raw microphone and what the speakers played at
// the moment each sample was sung, sample by sample, with the song time heard then. The
// audio side writes segments; one reader (the analysis thread) takes them in order.
//
// A segment is a run of samples over which the song moved evenly: its song time at the
// first sample, the song ticks per sample (the tempo, 0 while the song stood still), the
// key in force and the song's serial. `played` is the whole output (music, guide melody,
// monitor and mix playback); `monitor` is the part of it that was the singer's own voice
// through the monitor, for an echo canceller that must not cancel the singer.
//
// Writing only happens while the tap is enabled; a full tap drops the segment and counts
// it, so the audio side never waits for the reader.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace karvona {

struct TapSegment {
    uint32_t serial = 0;       // the song's serial; 0 when none plays
    bool playing = false;      // the song was moving at this sample
    int64_t songTicks = 0;     // song time at the first sample (1/100 frame at tempo 100)
    int ticksPerFrame = 0;     // the tempo in percent while playing, else 0
    int key = 0;               // semitones in force
    int frames = 0;
    // The speakers in the microphone: how far the output handed beside each sample runs
    // ahead of the speakers' sound in it (frames), and how loud that sound is against the
    // output (0: not known).
    int echoLead = 0;
    float bleedGain = 0;
    bool pathUnsure = false;   // the path may have moved: the speakers' sound may lie elsewhere
};

class AnalysisTap {
public:
    static constexpr int kMaxSegmentFrames = 2048;

    AnalysisTap();

    // Reader side: the tap writes only while enabled.
    void SetEnabled(bool enabled) { m_enabled.store(enabled, std::memory_order_release); }
    bool Enabled() const { return m_enabled.load(std::memory_order_acquire); }

    // Writer side (the audio side). `frames` at most kMaxSegmentFrames.
    void Write(const TapSegment& segment, const int16_t* mic, const int16_t* played, const int16_t* monitor);

    // Reader side: the next segment and its samples into arrays of kMaxSegmentFrames;
    // false when none waits.
    bool Read(TapSegment& segment, int16_t* mic, int16_t* played, int16_t* monitor);
    uint64_t Dropped() const { return m_dropped.load(std::memory_order_relaxed); }

private:
    static constexpr uint32_t kSegments = 512;
    static constexpr uint32_t kFrames = 1u << 16;

    struct Entry {
        TapSegment segment;
        uint32_t firstFrame;
    };
    Entry m_entries[kSegments];
    std::unique_ptr<int16_t[]> m_samples;   // kFrames x 3: mic, played, monitor
    std::atomic<uint32_t> m_segmentHead{0}, m_segmentTail{0};
    std::atomic<uint32_t> m_frameHead{0}, m_frameTail{0};
    std::atomic<bool> m_enabled{false};
    std::atomic<uint64_t> m_dropped{0};
};

}  // namespace karvona
