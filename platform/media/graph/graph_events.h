// The graph's event queue: events filters report, the completion of a run, and the
// message to the notify window. Its lock is its own, never held while a filter is
// called, so streaming threads can report while the graph changes state.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>

#include "karvo/media/graph_interfaces.h"

namespace karvo::media {

class GraphEvents {
public:
    // Events of filters. EC_COMPLETE counts one sink; the graph's own EC_COMPLETE is
    // queued once every counted sink has completed. Aborts end the run at once.
    void Notify(long code, LONG_PTR param1, LONG_PTR param2);

    // A new run or a seek: sinks counts the sinks whose completion is awaited.
    void ResetCompletion(int sinks);
    // The graph stopped: a wait for completion ends with MEDIA_E_WRONG_STATE.
    void EndRun();
    // With no sink to wait for, the run is complete as soon as it runs.
    void CompleteIfNoSinks();

    HRESULT GetEvent(long* code, LONG_PTR* param1, LONG_PTR* param2, long timeoutMs);
    // S_OK with the code that ended the run, E_ABORT when the time ran out, or
    // MEDIA_E_WRONG_STATE when the graph is or becomes stopped.
    HRESULT WaitForCompletion(long timeoutMs, long* code);
    void SetNotifyWindow(OAHWND window, long message, LONG_PTR instance);

private:
    struct Event {
        long code;
        LONG_PTR param1;
        LONG_PTR param2;
    };
    // Queues and posts; called with the lock held, posts after releasing it.
    void Queue(std::unique_lock<std::mutex>& lock, const Event& event);

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Event> m_queue;     // guarded by m_lock
    int m_sinks = 0;               // guarded by m_lock
    int m_completedSinks = 0;      // guarded by m_lock
    long m_completion = 0;         // guarded by m_lock: the code that ended this run, or 0
    bool m_active = false;         // guarded by m_lock: between a start and a stop
    OAHWND m_window = 0;           // guarded by m_lock
    long m_message = 0;            // guarded by m_lock
    LONG_PTR m_instance = 0;       // guarded by m_lock
};

}  // namespace karvo::media
