// A wait-free ring for one producer thread and one consumer thread, of trivially copyable
// items; fixed capacity, no allocation.
#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>

namespace karvona {

template <typename T, uint32_t Capacity>
class SpscRing {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    // False when full: the item is not queued.
    bool Push(const T& item) {
        uint32_t head = m_head.load(std::memory_order_relaxed);
        if (head - m_tail.load(std::memory_order_acquire) == Capacity) return false;
        m_slots[head % Capacity] = item;
        m_head.store(head + 1, std::memory_order_release);
        return true;
    }
    // False when empty.
    bool Pop(T& item) {
        uint32_t tail = m_tail.load(std::memory_order_relaxed);
        if (tail == m_head.load(std::memory_order_acquire)) return false;
        item = m_slots[tail % Capacity];
        m_tail.store(tail + 1, std::memory_order_release);
        return true;
    }
    bool Empty() const { return m_tail.load(std::memory_order_acquire) == m_head.load(std::memory_order_acquire); }

private:
    T m_slots[Capacity];
    std::atomic<uint32_t> m_head{0};
    std::atomic<uint32_t> m_tail{0};
};

}  // namespace karvona
