// The keeper thread and the audio thread's side of the hand-over.
#include "loop/output_keeper.h"

namespace karvona {

OutputKeeper::OutputKeeper(DeviceControl& control, DeviceFactory& factory, const EngineConfig& config)
    : m_control(control), m_factory(factory), m_config(config) {}

OutputKeeper::~OutputKeeper() { Stop(-1); }

bool OutputKeeper::Start() {
    return m_thread.Start([this] { Run(); });
}

void OutputKeeper::Stop(int waitMs) {
    if (m_thread.Started()) {
        m_control.quit.store(true, std::memory_order_release);
        m_control.Wake();
        if (!m_thread.WaitFor(waitMs)) {
            m_thread.Detach();   // still opening a stream; what it holds it closes itself
            return;
        }
        m_thread.Join();
    }
    // The audio thread has stopped: what it held is ours now.
    OutputOffer* offer = nullptr;
    while (m_retired.Pop(offer)) delete offer;
    delete m_offered.exchange(nullptr);
    delete m_current;
    m_current = nullptr;
}

void OutputKeeper::Retire(OutputOffer* offer) {
    if (offer == nullptr) return;
    // Sixteen slots for outputs closed within one keeper pass; a full ring keeps the
    // output open (leaked) rather than closing a stream on the audio thread.
    if (!m_retired.Push(offer)) return;
    m_control.Wake();
}

AudioOutput* OutputKeeper::Follow() {
    uint32_t closes = m_control.closes.load(std::memory_order_acquire);
    if (closes != m_closesSeen) {
        m_closesSeen = closes;
        Retire(m_current);
        m_current = nullptr;
    }
    if (OutputOffer* offer = m_offered.exchange(nullptr, std::memory_order_acq_rel)) {
        Retire(m_current);
        m_current = offer;
        m_closesSeen = offer->closesAtOpen;
    }
    m_live.store(m_current != nullptr, std::memory_order_release);
    return m_current != nullptr ? m_current->output.get() : nullptr;
}

void OutputKeeper::Lost() {
    Retire(m_current);
    m_current = nullptr;
    m_live.store(false, std::memory_order_release);
}

void OutputKeeper::Run() {
    uint32_t opensSeen = 0, indexChangesSeen = 0, closesSeen = 0;
    int heldIndex = -2;   // the index of the output the audio thread holds or is offered
    bool first = true;
    while (!m_control.quit.load(std::memory_order_acquire)) {
        // Read before the requests: a request made after this read wakes the wait below.
        uint32_t wake = m_control.wake.load(std::memory_order_acquire);
        OutputOffer* retired = nullptr;
        while (m_retired.Pop(retired)) delete retired;

        uint32_t closes = m_control.closes.load(std::memory_order_acquire);
        uint32_t opens = m_control.outputOpens.load(std::memory_order_acquire);
        uint32_t indexChanges = m_control.outputIndexChanges.load(std::memory_order_acquire);
        if (closes != closesSeen) {
            closesSeen = closes;
            delete m_offered.exchange(nullptr, std::memory_order_acq_rel);   // not taken yet: never used
            heldIndex = -2;
        }
        bool held = m_live.load(std::memory_order_acquire) || m_offered.load(std::memory_order_acquire) != nullptr;
        int index = m_control.outIndex.load(std::memory_order_acquire);
        bool open = false;
        if (first || opens != opensSeen) open = !held;   // the engine opens one at start
        if (indexChanges != indexChangesSeen && held && index != heldIndex) open = true;
        first = false;
        opensSeen = opens;
        indexChangesSeen = indexChanges;
        if (open) {
            auto offer = std::make_unique<OutputOffer>();
            offer->output = m_factory.OpenOutput(index, m_config);
            offer->closesAtOpen = closes;
            if (offer->output != nullptr) {
                delete m_offered.exchange(offer.release(), std::memory_order_acq_rel);
                heldIndex = index;
            }
        }
        m_control.wake.wait(wake, std::memory_order_acquire);
    }
}

}  // namespace karvona
