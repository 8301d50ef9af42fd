// The probe's single-producer single-consumer slots.
#include "echo_path/echo_probe.h"

namespace karvona {

// Passes blocks through a fixed ring without locks: the writer fills the slot from Begin and
// publishes it with Commit, and the reader uses the slot from Peek until Release gives it back.
EchoProbe::EchoProbe() : m_slots(std::make_unique<ProbeBlock[]>(kSlots)) {}

ProbeBlock* EchoProbe::Begin() {
    uint32_t head = m_head.load(std::memory_order_relaxed);
    // The counters run on past 64; unsigned subtraction still gives the fill when they wrap.
    if (head - m_tail.load(std::memory_order_acquire) == kSlots) return nullptr;
    return &m_slots[head % kSlots];
}

void EchoProbe::Commit() { m_head.store(m_head.load(std::memory_order_relaxed) + 1, std::memory_order_release); }

const ProbeBlock* EchoProbe::Peek() {
    uint32_t tail = m_tail.load(std::memory_order_relaxed);
    if (tail == m_head.load(std::memory_order_acquire)) return nullptr;
    return &m_slots[tail % kSlots];
}

void EchoProbe::Release() { m_tail.store(m_tail.load(std::memory_order_relaxed) + 1, std::memory_order_release); }

}  // namespace karvona
