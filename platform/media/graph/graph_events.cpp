/*
 * Collects events from filters for the application to fetch and decides when a run is over. Notify
 * and CompleteIfNoSinks put events in through Queue, GetEvent takes them out, and
 * WaitForCompletion watches only the completion code and the active flag. Both waits share one
 * condition variable. ResetCompletion has to precede the reports of a new run, and EndRun closes
 * it.
 */
#include "graph/graph_events.h"

#include <chrono>

#include "graph/graph_hooks.h"

namespace karvo::media {

namespace {
// A queue nobody reads must not grow without end.
constexpr size_t kMaxQueuedEvents = 1024;
}  // namespace

void GraphEvents::Notify(long code, LONG_PTR param1, LONG_PTR param2) {
    std::unique_lock<std::mutex> lock(m_lock);
    if (code == EC_COMPLETE) {
        ++m_completedSinks;
        // With two sinks the first completion makes 1 < 2 and returns; the second queues the
        // single event. Later ones, or any after an abort, are dropped.
        if (m_completion != 0 || m_completedSinks < m_sinks) return;
        m_completion = EC_COMPLETE;
        Queue(lock, {EC_COMPLETE, S_OK, 0});
        return;
    }
    // Only the first ending is recorded, yet a later abort is still queued.
    if ((code == EC_ERRORABORT || code == EC_USERABORT) && m_completion == 0) m_completion = code;
    Queue(lock, {code, param1, param2});
}

void GraphEvents::ResetCompletion(int sinks) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_sinks = sinks;
    m_completedSinks = 0;
    m_completion = 0;
    m_active = true;
}

// m_completion is kept, so a wait begun after a finished run was stopped still gets its code.
void GraphEvents::EndRun() {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_active = false;
    }
    m_changed.notify_all();
}

void GraphEvents::CompleteIfNoSinks() {
    std::unique_lock<std::mutex> lock(m_lock);
    if (m_sinks != 0 || m_completion != 0) return;
    m_completion = EC_COMPLETE;
    Queue(lock, {EC_COMPLETE, S_OK, 0});
}

void GraphEvents::Queue(std::unique_lock<std::mutex>& lock, const Event& event) {
    // At 1024 entries the oldest goes, so the newest event is always kept.
    if (m_queue.size() >= kMaxQueuedEvents) m_queue.pop_front();
    m_queue.push_back(event);
    OAHWND window = m_window;
    long message = m_message;
    LONG_PTR instance = m_instance;
    // The window data is copied first because SetNotifyWindow may change it once the lock is open.
    // Callers must not touch guarded members after Queue returns.
    lock.unlock();
    // Wakes all, since a single wake-up could reach a waiter of the other kind.
    m_changed.notify_all();
    PostNotify(window, message, instance);
}

HRESULT GraphEvents::GetEvent(long* code, LONG_PTR* param1, LONG_PTR* param2, long timeoutMs) {
    if (!code || !param1 || !param2) return E_POINTER;
    std::unique_lock<std::mutex> lock(m_lock);
    auto ready = [this] { return !m_queue.empty(); };
    // A negative timeout waits without limit, and 0 just polls.
    if (timeoutMs < 0) {
        m_changed.wait(lock, ready);
    } else if (!m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready)) {
        *code = 0;
        *param1 = *param2 = 0;
        return E_ABORT;
    }
    Event event = m_queue.front();
    m_queue.pop_front();
    *code = event.code;
    *param1 = event.param1;
    *param2 = event.param2;
    return S_OK;
}

HRESULT GraphEvents::WaitForCompletion(long timeoutMs, long* code) {
    if (!code) return E_POINTER;
    std::unique_lock<std::mutex> lock(m_lock);
    *code = 0;
    auto done = [this] { return m_completion != 0 || !m_active; };
    if (timeoutMs < 0) {
        m_changed.wait(lock, done);
    } else if (!m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), done)) {
        return E_ABORT;
    }
    // Woken by EndRun with no code recorded. On success the event itself stays queued for
    // GetEvent.
    if (m_completion == 0) return MEDIA_E_WRONG_STATE;
    *code = m_completion;
    return S_OK;
}

void GraphEvents::SetNotifyWindow(OAHWND window, long message, LONG_PTR instance) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_window = window;
    m_message = message;
    m_instance = instance;
}

}  // namespace karvo::media
