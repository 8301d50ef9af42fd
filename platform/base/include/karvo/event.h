// A Windows-style event: auto-reset (one waiter released per Set) or manual-reset.
#pragma once

#include <condition_variable>
#include <mutex>

namespace karvo {

class Event {
public:
    enum class Reset { Auto, Manual };

    explicit Event(Reset reset, bool signalled = false) : m_manual(reset == Reset::Manual), m_signalled(signalled) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void ResetSignal();

    // Waits up to timeoutMs (negative: no limit, 0: just test). True when the event was
    // signalled; an auto-reset event is then cleared again.
    bool Wait(int timeoutMs);

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    const bool m_manual;
    bool m_signalled;   // guarded by m_lock
};

}  // namespace karvo
