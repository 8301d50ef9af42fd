// The receive queue of a P2P channel: a mutex with two conditions in place of the two
// counting semaphores, so a stopping channel can wake every wait.
#include "room/p2p_message_queue.h"

#include <chrono>
#include <cstdio>

bool CMessageDequeue::SetSemMaxSize(int limit) {
    std::lock_guard<std::mutex> guard(m_mutex);
    // The first accepted limit stays: a later call with another number still returns true but
    // changes nothing.
    if (m_limit != 0) {
        std::printf("net CMessageDequeue 已经创建，无须再次创建\n");
        return true;
    }
    if (limit <= 0) return false;
    m_limit = static_cast<size_t>(limit);
    return true;
}

// The item is moved from only once a place is certain, so after false the caller still owns its
// buffer and can reuse it or give it back.
bool CMessageDequeue::Push(QueueItem& item) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_limit == 0) {
        std::printf("CMessageDequeue not exit\n");
        return false;
    }
    bool placed = m_enques.wait_for(lock, std::chrono::milliseconds(m_waitMs), [this] {
        return m_items.size() < m_limit || m_holdOffPushes || m_closed;
    });
    // The wait also ends early for a hold-off or a close, so a free place alone is not enough to
    // accept the item.
    if (!placed || m_holdOffPushes || m_closed) return false;
    m_items.push_back(std::move(item));
    // Unlocked before the notify, so the woken Pop does not run straight into a held mutex.
    lock.unlock();
    m_deques.notify_one();
    return true;
}

bool CMessageDequeue::Pop(QueueItem& out) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_limit == 0) {
        std::printf("CMessageDequeue not exit\n");
        return false;
    }
    bool arrived = m_deques.wait_for(lock, std::chrono::milliseconds(m_waitMs),
                                     [this] { return !m_items.empty() || m_closed; });
    // A close does not discard what is queued: Pop goes on handing out the remaining items and
    // fails once none is left.
    if (!arrived || m_items.empty()) return false;
    out = std::move(m_items.front());
    m_items.pop_front();
    lock.unlock();
    m_enques.notify_one();
    return true;
}

size_t CMessageDequeue::Size() {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_items.size();
}

void CMessageDequeue::HoldOffPushes(bool holdOff) {
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_holdOffPushes = holdOff;
    }
    // Every waiting Push must look at the flag again, so all are woken, not one.
    m_enques.notify_all();
}

void CMessageDequeue::Close() {
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_closed = true;
    }
    m_enques.notify_all();
    m_deques.notify_all();
}

void CMessageDequeue::Pause(int ms) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // Leaves the item in the queue; a Pop has to follow to take it.
    m_deques.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_closed || !m_items.empty(); });
}

std::unique_ptr<uint8_t[]> CMessageDequeue::TakeBuffer() {
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (!m_spare.empty()) {
            std::unique_ptr<uint8_t[]> buffer = std::move(m_spare.back());
            m_spare.pop_back();
            return buffer;
        }
    }
    // Allocated outside the lock. A recycled buffer still holds old bytes, so only the item's
    // length says what is valid.
    return std::make_unique<uint8_t[]>(kBufferBytes);
}

void CMessageDequeue::GiveBack(std::unique_ptr<uint8_t[]> buffer) {
    if (!buffer) return;
    std::lock_guard<std::mutex> guard(m_mutex);
    // Beyond m_limit spares the buffer is simply freed, which bounds the memory kept after a
    // burst.
    if (m_spare.size() < m_limit) m_spare.push_back(std::move(buffer));
}
