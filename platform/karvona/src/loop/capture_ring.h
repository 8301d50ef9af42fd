// Microphone samples on their way from the capture thread to the audio side, with the
// time each fragment was captured. The audio side takes about a block's worth each block,
// as the fragments came: fewer when the capture is late, a little more while a backlog
// drains, so the samples it takes run on without a break. Only a backlog of a quarter of
// a second or more (nobody took for a while) is dropped, keeping the newest. A full ring
// (nobody has taken for seconds) refuses new fragments rather than writing over what the
// audio side may be reading.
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
    // Takes up to `frames` samples into `mono`, or up to an eighth more while more than
    // `slackFrames` beyond a block wait (`mono` holds MaxTake(frames)), and fills the rest
    // of the `frames` with silence. Returns how many were taken; `firstNs` is when the first
    // was captured (-1 when none was).
    int Take(int16_t* mono, int frames, int slackFrames, int64_t& firstNs);
    static constexpr int MaxTake(int frames) { return frames + frames / 8; }
    static constexpr uint32_t kBacklogFrames = 44100 / 4;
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
