// The callback rules.
#include "engine/event_queue.h"

namespace karvona {
namespace {
thread_local bool t_inCallback = false;
}

void CallbackSlot::Set(KarvoEventCallback callback) {
    if (t_inCallback) {   // the running call is ours: waiting for it would never end
        m_callback.store(callback, std::memory_order_release);
        return;
    }
    std::lock_guard<std::mutex> hold(m_callLock);
    m_callback.store(callback, std::memory_order_release);
}

void CallbackSlot::Call(const PendingEvent& event) {
    std::lock_guard<std::mutex> hold(m_callLock);
    KarvoEventCallback callback = m_callback.load(std::memory_order_acquire);
    if (callback == nullptr) return;
    t_inCallback = true;
    callback(event.event, event.param);
    t_inCallback = false;
}

}  // namespace karvona
