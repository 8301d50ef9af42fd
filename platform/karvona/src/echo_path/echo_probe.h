// What the echo path's estimator hears, handed from the audio side to the estimator's
// thread: block by block, what the speakers were given (the output less the singer's own
// monitor) by output frame, and the microphone where the sound server's figures place it
// on that axis. One writer, one reader; a full probe drops the block and the estimator
// takes the gap as silence, so the audio side never waits.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "synth/stem_block.h"

namespace karvona {

struct ProbeBlock {
    uint32_t path = 0;          // bumped when a device changes: what was learned no longer holds
    uint32_t upsets = 0;        // bumped when the output ran dry: the path may have moved
    int64_t outputFrame = 0;    // the reference's first frame
    int64_t micFrame = 0;       // where the server's figures put the first microphone sample
    int frames = 0;             // of the reference
    int micFrames = 0;
    int16_t reference[kMaxBlockFrames];
    int16_t mic[kMaxBlockFrames + kMaxBlockFrames / 8];
};

class EchoProbe {
public:
    EchoProbe();

    // Whether anyone reads: the audio side fills blocks only then.
    void SetListening(bool listening) { m_listening.store(listening, std::memory_order_release); }
    bool Listening() const { return m_listening.load(std::memory_order_acquire); }

    // --- the audio side ---
    // The slot to fill, or null when the reader is behind; Commit hands it over.
    ProbeBlock* Begin();
    void Commit();

    // --- the reader ---
    // The oldest block, or null; Release frees its slot.
    const ProbeBlock* Peek();
    void Release();

private:
    static constexpr uint32_t kSlots = 64;   // 0.37 s of 256-frame blocks
    std::unique_ptr<ProbeBlock[]> m_slots;
    std::atomic<uint32_t> m_head{0}, m_tail{0};
    std::atomic<bool> m_listening{false};
};

}  // namespace karvona
