// The estimator's thread and the hand-over of its answer.
#include "echo_path/echo_path_tracker.h"

namespace karvona {
namespace {

// The probe holds 0.37 s of blocks; a pass every 20 ms keeps well ahead of it.
constexpr int kWakeMs = 20;
// After an upset, the delay holds again once this many decisions in a row found it; it
// no longer holds after this many in a row (0.56 s) did not.
constexpr int kAgreeingAfterUpset = 2;
constexpr int kMissedBeforeUnsure = 3;
constexpr size_t kTrackerStackBytes = 256 * 1024;

}  // namespace

EchoPathTracker::~EchoPathTracker() { Stop(); }

void EchoPathTracker::Start() {
    if (m_thread.Started()) return;
    Listen();
    m_thread.Start(
        [this] {
            while (!m_quit.load(std::memory_order_acquire)) {
                m_wake.Wait(kWakeMs);
                Pump();
            }
        },
        kTrackerStackBytes);
}

void EchoPathTracker::Stop() {
    if (!m_thread.Started()) return;
    m_quit.store(true, std::memory_order_release);
    m_wake.Set();
    m_thread.Join();   // a pass takes a millisecond and waits on nothing
    m_probe.SetListening(false);
}

void EchoPathTracker::Pump() {
    while (const ProbeBlock* block = m_probe.Peek()) {
        if (block->path != m_path) {
            m_path = block->path;
            m_estimator.Reset();
            m_heldGain = 0;
            m_awaitingAgreement = false;
        }
        if (block->upsets != m_upsetsHeard.load(std::memory_order_relaxed)) {
            m_estimator.Forget();
            m_awaitingAgreement = true;
            m_unsure.store(m_estimator.Delay().has_value(), std::memory_order_relaxed);
            m_upsetsHeard.store(block->upsets, std::memory_order_relaxed);
        }
        m_estimator.AddReference(block->outputFrame, block->reference, block->frames);
        m_estimator.AddMic(block->micFrame, block->mic, block->micFrames);
        m_probe.Release();
    }
    std::optional<int> delay = m_estimator.Delay();
    m_delayFrames.store(delay.value_or(0), std::memory_order_relaxed);
    m_found.store(delay.has_value(), std::memory_order_relaxed);
    if (m_awaitingAgreement && m_estimator.AgreeingDecisions() >= kAgreeingAfterUpset) m_awaitingAgreement = false;
    m_unsure.store(delay.has_value() && (m_awaitingAgreement || m_estimator.MissedDecisions() >= kMissedBeforeUnsure), std::memory_order_relaxed);
    // The highest gain measured lately: a measurement taken while the path moves (the
    // output ran dry, the estimate was found again) reads low, and the scoring must not
    // then take the speakers for a voice. Only one taken on a path that held still for
    // seconds lowers it (the volume was turned down).
    if (std::optional<float> measured = m_estimator.BleedGain())
        if (*measured > m_heldGain || m_estimator.BleedGainSettled()) m_heldGain = *measured;
    m_bleedGain.store(m_heldGain, std::memory_order_relaxed);
}

}  // namespace karvona
