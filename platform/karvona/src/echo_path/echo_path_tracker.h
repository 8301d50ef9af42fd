// The echo path's delay for the audio side: the estimator runs on a thread of its own
// beside the audio thread (a stepped engine pumps it after each block), fed through the
// probe, and its answer is published in atomics the audio side reads each block. Until a
// delay is found, and after the devices change, the delay is 0: the microphone stays
// where the sound server's figures put it.
#pragma once

#include <atomic>
#include <cstdint>

#include "echo_path/echo_delay_estimator.h"
#include "echo_path/echo_probe.h"
#include "karvo/event.h"
#include "karvo/worker_thread.h"

namespace karvona {

class EchoPathTracker {
public:
    EchoPathTracker() = default;
    ~EchoPathTracker();
    EchoPathTracker(const EchoPathTracker&) = delete;
    EchoPathTracker& operator=(const EchoPathTracker&) = delete;

    EchoProbe& Probe() { return m_probe; }

    // Threaded engines: the estimator's thread; Stop ends it.
    void Start();
    void Stop();
    // Stepped engines: what the probe holds, estimated on the caller's thread.
    void Pump();
    // The probe is read (by the thread or by pumping).
    void Listen() { m_probe.SetListening(true); }

    // --- any thread ---
    // How far behind the server's placement the speakers reach the microphone, in output
    // frames; 0 until found.
    int DelayFrames() const { return m_delayFrames.load(std::memory_order_relaxed); }
    bool Found() const { return m_found.load(std::memory_order_relaxed); }
    // How loud the speakers are in the microphone against what was played; 0 until known.
    float BleedGain() const { return m_bleedGain.load(std::memory_order_relaxed); }
    // Whether the delay found may no longer hold: the output ran dry since (the audio side
    // counts `upsets`, the times it did) and the estimator has not found the delay again on
    // what came after, or its last decisions no longer found it (the path moved, and what
    // was learned before still outweighs the new place).
    bool Unsure(uint32_t upsets) const {
        return upsets != m_upsetsHeard.load(std::memory_order_relaxed) || m_unsure.load(std::memory_order_relaxed);
    }

private:
    EchoProbe m_probe;
    EchoDelayEstimator m_estimator;   // the reader's
    uint32_t m_path = 0;              // the reader's: the path the estimator learns
    float m_heldGain = 0;             // the reader's
    bool m_awaitingAgreement = false; // the reader's: an upset came, the delay is not found again yet
    std::atomic<int> m_delayFrames{0};
    std::atomic<bool> m_found{false};
    std::atomic<float> m_bleedGain{0.0f};
    std::atomic<uint32_t> m_upsetsHeard{0};
    std::atomic<bool> m_unsure{false};
    std::atomic<bool> m_quit{false};
    karvo::Event m_wake{karvo::Event::Reset::Auto};
    karvo::WorkerThread m_thread;
};

}  // namespace karvona
