// Copies one take from the ring into its two stem files: the voice (mono 16-bit) and the
// music (stereo 16-bit), raw, frame for frame. It follows the audio side's marks and
// writes a stretch once its voice is final, so both stems always hold the same frames.
// Frames the ring lost before they were written (the writer fell seconds behind) are
// written as silence, so the stems keep their timing. Pump runs on the writer thread, or
// inline in a stepped engine.
#pragma once

#include <atomic>
#include <cstdint>

#include "take/take_events.h"
#include "take/take_ring.h"

namespace karvona {

class TakeWriter {
public:
    // Takes ownership of the two open file descriptors; counts the frames written in
    // `frames`, which callers read without waiting for anything.
    TakeWriter(TakeRing& ring, TakeEventRing& events, uint32_t takeId, int voiceFd, int musicFd, std::atomic<int64_t>& frames);
    ~TakeWriter();
    TakeWriter(const TakeWriter&) = delete;
    TakeWriter& operator=(const TakeWriter&) = delete;

    // Handles the marks that came and writes what is final; with `flush`, also what has
    // no final voice yet (its voice is silent). True once the take has ended and its
    // files are closed.
    bool Pump(bool flush);

    bool Done() const { return m_done.load(std::memory_order_acquire); }
    // Frames in each stem so far; any thread.
    int64_t Frames() const { return m_frames.load(std::memory_order_acquire); }
    // A write failed (a full disk): the stems end at the last whole frame written.
    bool Failed() const { return m_failed.load(std::memory_order_acquire); }
    int64_t LostFrames() const { return m_lost.load(std::memory_order_relaxed); }
    // The end mark came but the voice up to it is not final yet.
    bool Ending() const { return m_hasPending && m_pending.kind == TakeEventKind::End; }

private:
    static constexpr int kChunkFrames = 4096;
    static constexpr int64_t kOpenEnd = INT64_MAX;

    void WriteUpTo(int64_t limit);
    void WriteChunk(int frames);
    void Close();

    TakeRing& m_ring;
    TakeEventRing& m_events;
    const uint32_t m_takeId;
    int m_voiceFd;
    int m_musicFd;
    bool m_recording = false;
    int64_t m_readPos = 0;
    TakeEvent m_pending;          // the next mark, once taken from the ring
    bool m_hasPending = false;
    int16_t m_music[kChunkFrames * 2];
    int16_t m_voice[kChunkFrames];
    std::atomic<int64_t>& m_frames;
    std::atomic<int64_t> m_lost{0};
    std::atomic<bool> m_failed{false};
    std::atomic<bool> m_done{false};
};

}  // namespace karvona
