// Microphone samples on their way from the capture thread to the audio side, with the
// time each fragment was captured. The audio side takes one block's worth each block and
// keeps the ring short: what piles up beyond a little slack (a late start, two device
// clocks drifting apart) is dropped, and a ring that runs short is padded with silence.
// A full ring (nobody has taken for seconds) refuses new fragments rather than writing
// over what the audio side may be reading.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace karvona {

class CaptureRing {
public:
    static constexpr uint32_t kFrames = 1u << 17;   // 2.97 s

    CaptureRing();

    // --- the capture thread ---
    void Push(const int16_t* mono, int frames, int64_t firstFrameNs);
    // A new device begins: what the old one left is not matched with it.
    void Restart();

    // --- the audio side ---
    // Takes `frames` samples into `mono`, keeping at most `slackFrames` more waiting; the
    // monotonic time the first was captured, or -1 when nothing came (all silence).
    int64_t Take(int16_t* mono, int frames, int slackFrames);
    // How many times a new device began; the audio side restarts its lag estimate.
    uint32_t Restarts() const { return m_restarts.load(std::memory_order_acquire); }

private:
    struct Stamp {
        uint32_t position;   // ring position of a fragment's first sample
        int64_t ns;
    };
    static constexpr uint32_t kStamps = 1024;

    int64_t TimeOf(uint32_t position) const;

    std::unique_ptr<int16_t[]> m_samples;
    Stamp m_stamps[kStamps];
    std::atomic<uint32_t> m_head{0};         // samples pushed
    std::atomic<uint32_t> m_stampHead{0};    // stamps pushed
    std::atomic<uint32_t> m_restarts{0};     // bumped by Restart
    std::atomic<uint32_t> m_tail{0};         // samples taken; written by the audio side
    std::atomic<uint32_t> m_stampTail{0};    // stamps passed; written by the audio side
    uint32_t m_restartsSeen = 0;             // audio side
};

}  // namespace karvona
