// Commands from the callers to the audio side: the take and the mix playback change state
// in a fixed order that atomics alone cannot keep. Callers push under the engine's API
// lock (so there is one producer at a time); the audio side pops at the start of each
// block. Wait-free on both sides; each command carries a sequence number, and the audio
// side publishes the last one it carried out, so a caller knows when what it handed over
// is no longer in use.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/spsc_ring.h"

namespace karvona {

enum class CommandKind : uint8_t {
    TakeStart,     // value: the song serial to record, or 0 to arm for the next song; id: the take
    TakeSuspend,   // id: the take
    TakeResume,
    TakeEnd,
    MixPlay,       // pointer: the stems to play from the start
    MixPause,
    MixResume,
    MixStop,
    MixSeek,       // value: the frame to go on from
};

struct AudioCommand {
    CommandKind kind = CommandKind::MixStop;
    uint32_t id = 0;
    int64_t value = 0;
    const void* pointer = nullptr;
    uint64_t sequence = 0;   // set by Push
};

class CommandQueue {
public:
    // Producer. False when the queue is full; the caller may retry after the audio side
    // has run a block.
    bool Push(AudioCommand command, uint64_t* sequence = nullptr) {
        command.sequence = m_pushed.load(std::memory_order_relaxed) + 1;
        if (!m_ring.Push(command)) return false;
        m_pushed.store(command.sequence, std::memory_order_release);
        if (sequence != nullptr) *sequence = command.sequence;
        return true;
    }

    // Consumer.
    bool Pop(AudioCommand& command) { return m_ring.Pop(command); }
    // The consumer has finished with every command up to `sequence`.
    void MarkDone(uint64_t sequence) { m_done.store(sequence, std::memory_order_release); }

    // Any thread.
    uint64_t Done() const { return m_done.load(std::memory_order_acquire); }
    uint64_t Pushed() const { return m_pushed.load(std::memory_order_acquire); }

private:
    SpscRing<AudioCommand, 256> m_ring;
    std::atomic<uint64_t> m_pushed{0};
    std::atomic<uint64_t> m_done{0};
};

}  // namespace karvona
