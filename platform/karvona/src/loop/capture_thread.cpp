// Following the microphone switch and the device requests.
#include "loop/capture_thread.h"

#include <vector>

namespace karvona {

// Runs one worker that owns the input device from opening to closing. Start hands it the request
// counts as they stand; Run compares each count with the last one seen, opens or closes
// accordingly, and otherwise reads fragments and pushes them to the ring. With no input it sleeps
// on the wake counter. Stop raises quit and wakes it, but a read in progress has to return first.
CaptureThread::CaptureThread(DeviceControl& control, DeviceFactory& factory, const EngineConfig& config, CaptureRing& ring)
    : m_control(control), m_factory(factory), m_config(config), m_ring(ring) {}

CaptureThread::~CaptureThread() { Stop(-1); }

bool CaptureThread::Start() {
    // Taken on the caller's thread, so a request made before the worker gets going still counts as
    // new.
    Seen seen{m_control.inputOpens.load(std::memory_order_acquire), m_control.inputIndexChanges.load(std::memory_order_acquire),
              m_control.closes.load(std::memory_order_acquire)};
    return m_thread.Start([this, seen] { Run(seen); });
}

void CaptureThread::Stop(int waitMs) {
    if (!m_thread.Started()) return;
    m_control.quit.store(true, std::memory_order_release);
    m_control.Wake();
    if (m_thread.WaitFor(waitMs)) m_thread.Join();
    else m_thread.Detach();   // still waiting on the server: it ends by itself
}

void CaptureThread::Run(Seen seen) {
    const int fragmentFrames = 44100 * m_config.captureFragmentMs / 1000;
    std::vector<int16_t> fragment(static_cast<size_t>(fragmentFrames));
    std::unique_ptr<AudioInput> input;
    int openIndex = -2;
    uint32_t opensSeen = seen.opens, indexChangesSeen = seen.indexChanges, closesSeen = seen.closes;
    auto closeInput = [&] {
        input.reset();
        m_open.store(false, std::memory_order_release);
    };
    while (!m_control.quit.load(std::memory_order_acquire)) {
        // Read before the requests: a later one changes this value, and the wait below returns at
        // once.
        uint32_t wake = m_control.wake.load(std::memory_order_acquire);
        uint32_t closes = m_control.closes.load(std::memory_order_acquire);
        uint32_t opens = m_control.inputOpens.load(std::memory_order_acquire);
        uint32_t indexChanges = m_control.inputIndexChanges.load(std::memory_order_acquire);
        int index = m_control.inIndex.load(std::memory_order_acquire);
        bool wanted = m_control.micIn.load(std::memory_order_acquire);
        // Closes come first, so a close and a start seen in one pass end with a fresh input.
        if (closes != closesSeen) {
            closesSeen = closes;
            closeInput();
        }
        if (!wanted && input) closeInput();
        // A start does nothing while an input is open, and an index change opens nothing while it
        // is closed; either way the request is used up.
        bool open = wanted && ((opens != opensSeen && !input) || (indexChanges != indexChangesSeen && input && index != openIndex));
        opensSeen = opens;
        indexChangesSeen = indexChanges;
        if (open) {
            closeInput();
            input = m_factory.OpenInput(index, m_config);
            openIndex = index;
            m_ring.Restart();
            m_open.store(input != nullptr, std::memory_order_release);
        }
        if (!input) {
            m_control.wake.wait(wake, std::memory_order_acquire);
            continue;
        }
        int64_t firstNs = 0;
        int got = input->Read(fragment.data(), fragmentFrames, firstNs);
        if (got < 0) {   // lost: closed until the next explicit start
            closeInput();
            continue;
        }
        if (got > 0) m_ring.Push(fragment.data(), got, firstNs);
    }
    closeInput();
}

}  // namespace karvona
