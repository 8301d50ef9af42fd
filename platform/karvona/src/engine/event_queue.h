// Engine events on their way to the caller's callback. The audio side and the callers
// each push into a ring of their own (single producer, single consumer), so the audio
// side never waits; the event thread (or, in stepped mode, the stepping thread) drains
// both and calls the callback under the rules of KarvoSetCBFun.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "engine/spsc_ring.h"
#include "karvona/karvona.h"

namespace karvona {

enum EngineEvent : int { kEventSongEnded = 1, kEventSongStopped = 2, kEventSongFailed = 3 };

struct PendingEvent {
    int event;
    int param;
};

// One ring per producer, so neither waits. A full ring drops the event: a song makes at
// most a few, and the consumer drains them within a block.
using EventRing = SpscRing<PendingEvent, 64>;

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
