/*
 * Connects a thread's context to Qt: readiness of the context's event descriptor calls OnWake, and
 * Qt timer events become WM_TIMER messages delivered directly through DeliverQueuedMessage. Window
 * timers are kept in two maps, one from window and id to the Qt id and one back, which have to
 * change together. Internal timers live in a map of their own and run a callback once. The object
 * relies on the thread's Qt event dispatcher, so it has to be built on the thread it serves.
 */
#include "core/dispatcher.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimerEvent>

#include <algorithm>

#include "core/message_pump.h"
#include "core/thread_context.h"
#include "core/window_lifecycle.h"
#include "kvwin/messages.h"

namespace kvwin::detail {

namespace {

// QObject::startTimer takes an int of milliseconds; Windows clamps to 10 ms and 2^31-1.
constexpr UINT kTimerMinimumMs = 10;
constexpr UINT kTimerMaximumMs = 0x7FFFFFFF;

int MakeSocketFd(ThreadContext& context) {
    // A std::thread has no Qt event dispatcher until a loop is made on it; without one
    // its notifier and timers would never run.
    if (!QThread::currentThread()->eventDispatcher()) {
        // The loop is never run; constructing it creates the thread's dispatcher, which stays
        // after the loop is gone.
        QEventLoop ensureDispatcher;
    }
    return context.EventFd();
}

void DropGuiThreadQtParts() { OnApplicationEnding(); }

}  // namespace

Dispatcher::Dispatcher(ThreadContext& context)
    : m_context(context), m_notifier(MakeSocketFd(context), QSocketNotifier::Read) {
    QObject::connect(&m_notifier, &QSocketNotifier::activated, this, [this] { m_context.OnWake(); });
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread()) {
        // Only the GUI thread gets here, so a plain flag is enough to register the routine once,
        // even if a second Dispatcher is built there.
        static bool routineAdded = false;
        if (!routineAdded) {
            routineAdded = true;
            qAddPostRoutine(&DropGuiThreadQtParts);
        }
    }
    // Work may have been queued before the thread had a loop.
    m_context.RearmIfWorkLeft();
}

Dispatcher::~Dispatcher() {
    for (const auto& entry : m_timersByQtId) killTimer(entry.first);
    for (const auto& entry : m_internalTimers) killTimer(entry.first);
}

// Delays below 1 ms are raised to 1. A result of 0 means the timer did not start and the callback
// was dropped.
int Dispatcher::StartInternalTimer(int ms, std::function<void()> callback) {
    const int qtId = startTimer(std::max(ms, 1), Qt::PreciseTimer);
    if (qtId != 0) m_internalTimers[qtId] = std::move(callback);
    return qtId;
}

void Dispatcher::StopInternalTimer(int id) {
    if (m_internalTimers.erase(id) > 0) killTimer(id);
}

void Dispatcher::SetWindowTimer(HWND hwnd, UINT_PTR id, UINT elapseMs) {
    // Removing the old timer first keeps one Qt timer for each window and id, and restarts the
    // full interval.
    KillWindowTimer(hwnd, id);
    const UINT clamped = std::clamp(elapseMs, kTimerMinimumMs, kTimerMaximumMs);
    const int qtId = startTimer(static_cast<int>(clamped), Qt::PreciseTimer);
    if (qtId == 0) return;
    m_qtIdByTimer[{hwnd, id}] = qtId;
    m_timersByQtId[qtId] = {hwnd, id};
}

bool Dispatcher::KillWindowTimer(HWND hwnd, UINT_PTR id) {
    auto it = m_qtIdByTimer.find({hwnd, id});
    if (it == m_qtIdByTimer.end()) return false;
    killTimer(it->second);
    m_timersByQtId.erase(it->second);
    m_qtIdByTimer.erase(it);
    return true;
}

void Dispatcher::KillWindowTimers(HWND hwnd) {
    // The map is ordered by window and then id, and 0 is the lowest id, so a window's timers form
    // one run starting here.
    auto it = m_qtIdByTimer.lower_bound({hwnd, 0});
    while (it != m_qtIdByTimer.end() && it->first.first == hwnd) {
        killTimer(it->second);
        m_timersByQtId.erase(it->second);
        it = m_qtIdByTimer.erase(it);
    }
}

void Dispatcher::timerEvent(QTimerEvent* event) {
    auto internal = m_internalTimers.find(event->timerId());
    if (internal != m_internalTimers.end()) {
        // The callback is moved out and its entry erased before the call, since it may start or
        // stop internal timers and so change the map.
        std::function<void()> callback = std::move(internal->second);
        killTimer(internal->first);
        m_internalTimers.erase(internal);
        callback();
        return;
    }
    auto it = m_timersByQtId.find(event->timerId());
    if (it == m_timersByQtId.end()) return;
    // The message is built before delivery and the iterator is not used afterwards, so the handler
    // may kill this timer.
    MSG message = MakeQueuedMessage(it->second.first, WM_TIMER, it->second.second, 0);
    DeliverQueuedMessage(m_context, message);
}

}  // namespace kvwin::detail
