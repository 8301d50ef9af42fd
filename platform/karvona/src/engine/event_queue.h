// Engine events on their way to the caller's callback. The audio side and the callers
// each push into a ring of their own (single producer, single consumer), so the audio
// side never waits; the event thread (or, in stepped mode, the stepping thread) drains
// both and calls the callback under the rules of KarvoSetCBFun.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "karvona/karvona.h"

namespace karvona {

enum EngineEvent : int { kEventSongEnded = 1, kEventSongStopped = 2, kEventSongFailed = 3 };

struct PendingEvent {
    int event;
    int param;
};

// Wait-free single-producer single-consumer ring. A full ring drops the event: a song
// makes at most a few, and the consumer drains them within a block.
class EventRing {
public:
    bool Push(PendingEvent event) {
        uint32_t head = m_head.load(std::memory_order_relaxed);
        if (head - m_tail.load(std::memory_order_acquire) == kCapacity) return false;
        m_slots[head % kCapacity] = event;
        m_head.store(head + 1, std::memory_order_release);
        return true;
    }
    bool Pop(PendingEvent& event) {
        uint32_t tail = m_tail.load(std::memory_order_relaxed);
        if (tail == m_head.load(std::memory_order_acquire)) return false;
        event = m_slots[tail % kCapacity];
        m_tail.store(tail + 1, std::memory_order_release);
        return true;
    }

private:
    static constexpr uint32_t kCapacity = 64;
    PendingEvent m_slots[kCapacity];
    std::atomic<uint32_t> m_head{0};
    std::atomic<uint32_t> m_tail{0};
};

// The callback and its rules: a call runs under m_callLock, so setting a new callback
// from another thread waits for a running call to finish; setting it from inside the
// callback cannot wait for itself and takes effect at once. No call starts after
// SetCallback(nullptr) returns.
class CallbackSlot {
public:
    void Set(KarvoEventCallback callback);
    void Call(const PendingEvent& event);

private:
    std::mutex m_callLock;
    std::atomic<KarvoEventCallback> m_callback{nullptr};   // written under m_callLock, except from inside a call
};

}  // namespace karvona
