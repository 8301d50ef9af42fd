#include "karvo/event.h"

#include <chrono>

namespace karvo {

void Event::Set() {
    // Notified under the lock: a waiter that wakes and destroys the event at once must
    // not race with a notify still in progress.
    std::lock_guard<std::mutex> guard(m_lock);
    m_signalled = true;
    if (m_manual) m_changed.notify_all(); else m_changed.notify_one();
}

void Event::ResetSignal() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_signalled = false;
}

bool Event::Wait(int timeoutMs) {
    std::unique_lock<std::mutex> guard(m_lock);
    auto signalled = [this] { return m_signalled; };
    bool got;
    if (timeoutMs < 0) {
        m_changed.wait(guard, signalled);
        got = true;
    } else {
        got = m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), signalled);
    }
    if (got && !m_manual) m_signalled = false;
    return got;
}

}  // namespace karvo
