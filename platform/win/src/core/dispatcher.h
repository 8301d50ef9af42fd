// The Qt side of a thread's context: a socket notifier on the context's eventfd, so
// posts and sends are served by whatever Qt event loop runs on the thread (at any modal
// depth), and the thread's window timers.
#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <functional>
#include <map>
#include <unordered_map>
#include <utility>

#include "kvwin/types.h"

namespace kvwin::detail {

class ThreadContext;

class Dispatcher : public QObject {
public:
    explicit Dispatcher(ThreadContext& context);
    ~Dispatcher() override;

    // Starts (or restarts: the same id on the same window restarts) a window timer.
    void SetWindowTimer(HWND hwnd, UINT_PTR id, UINT elapseMs);
    bool KillWindowTimer(HWND hwnd, UINT_PTR id);
    void KillWindowTimers(HWND hwnd);
    size_t TimerCount() const { return m_timersByQtId.size(); }

    // A one-shot timer of the layer itself (hover tracking); returns its id.
    int StartInternalTimer(int ms, std::function<void()> callback);
    void StopInternalTimer(int id);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    ThreadContext& m_context;
    QSocketNotifier m_notifier;
    std::map<std::pair<HWND, UINT_PTR>, int> m_qtIdByTimer;
    std::unordered_map<int, std::pair<HWND, UINT_PTR>> m_timersByQtId;
    std::unordered_map<int, std::function<void()>> m_internalTimers;
};

}  // namespace kvwin::detail
