// The posted-message queue of one thread: a ring that grows by doubling and then keeps
// its storage, so posting allocates nothing in steady state.
#pragma once

#include <cstddef>
#include <vector>

#include "kvwin/types.h"

namespace kvwin::detail {

class PostRing {
public:
    bool Empty() const { return m_count == 0; }
    size_t Size() const { return m_count; }

    void Push(const MSG& message) {
        if (m_count == m_slots.size()) Grow();
        m_slots[(m_head + m_count) % m_slots.size()] = message;
        ++m_count;
    }

    bool Pop(MSG* message) {
        if (m_count == 0) return false;
        *message = m_slots[m_head];
        m_head = (m_head + 1) % m_slots.size();
        --m_count;
        return true;
    }

    void Clear() {
        m_head = 0;
        m_count = 0;
    }

private:
    void Grow() {
        std::vector<MSG> larger(m_slots.empty() ? 64 : m_slots.size() * 2);
        for (size_t i = 0; i < m_count; ++i) larger[i] = m_slots[(m_head + i) % m_slots.size()];
        m_slots.swap(larger);
        m_head = 0;
    }

    std::vector<MSG> m_slots;
    size_t m_head = 0;
    size_t m_count = 0;
};

}  // namespace kvwin::detail
