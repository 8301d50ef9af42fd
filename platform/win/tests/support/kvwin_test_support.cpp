/*
 * Drives windows of the window layer with Qt events and records the messages that reach them. The
 * Send functions deliver synchronously through sendEvent, while anything posted or timed needs
 * PumpUntil or PumpFor to run the event loop. RecordingWnd logs a message first and then offers it
 * to the test's handler; Panel and WindowThread build on it. WindowThread keeps its window on a
 * thread of its own and ends it with a private message.
 */
#include "support/kvwin_test_support.h"

#include <QApplication>
#include <QEnterEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

#include "kvwin/qt_access.h"
#include "kvwin/queue.h"
#include "kvwin/styles.h"
#include "kvwin/window_api.h"

namespace kvwin::test {

void SendMouse(QWidget* widget, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers, unsigned long timeMs) {
    QMouseEvent event(type, QPointF(local), QPointF(widget->mapToGlobal(local)), button, buttons, modifiers);
    event.setTimestamp(timeMs);
    QApplication::sendEvent(widget, &event);
}

void SendEnter(QWidget* widget, QPoint where) {
    const QPointF local(where);
    QEnterEvent event(local, local, QPointF(widget->mapToGlobal(where)));
    QApplication::sendEvent(widget, &event);
}

void SendLeave(QWidget* widget) {
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

void SendKey(QWidget* widget, QEvent::Type type, int key, const QString& text, Qt::KeyboardModifiers modifiers,
             bool autoRepeat) {
    QKeyEvent event(type, key, modifiers, text, autoRepeat);
    QApplication::sendEvent(widget, &event);
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
    // A condition that already holds returns without running the loop, so no events are processed
    // then.
    if (done()) return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    poll.start(1);
    // The loop is the timer's context object, so a timer still pending when this function returns
    // is dropped with it and never touches a dead loop.
    QTimer::singleShot(timeoutMs, &loop, [&] { loop.quit(); });
    loop.exec();
    // Asked once more, since the loop may have ended by the time-out.
    return done();
}

void PumpFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, [&] { loop.quit(); });
    loop.exec();
}

std::vector<UINT> RecordingWnd::Messages() const {
    std::vector<UINT> messages;
    for (const Seen& seen : *m_log) messages.push_back(seen.message);
    return messages;
}

LRESULT RecordingWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The filter limits only the log; the handler below still sees every message.
    if (m_filter.empty() || std::find(m_filter.begin(), m_filter.end(), message) != m_filter.end()) {
        m_log->push_back({GetSafeHwnd(), message, wParam, lParam});
    }
    LRESULT result = 0;
    // A handler that returns true replaces the default procedure, and its answer is 0 unless it
    // sets result.
    if (m_handler && m_handler(message, wParam, lParam, &result)) return result;
    return Wnd::WindowProc(message, wParam, lParam);
}

Panel::Panel() {
    CreateEx(0, L"#32770", L"Panel", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr);
    LogOnly({WM_COMMAND});
    PumpUntil([this] {
        QWidget* widget = kvwin::WidgetOf(GetSafeHwnd());
        return widget && widget->windowHandle() && widget->windowHandle()->isExposed();
    });
    Log().clear();
}

Notices Panel::Notifications() {
    Notices seen;
    for (const Seen& entry : Log()) seen.emplace_back(LOWORD(entry.wParam), HIWORD(entry.wParam));
    return seen;
}

WindowThread::WindowThread(RecordingWnd::Handler handler) {
    m_thread.Start([this, handler] {
        RecordingWnd window;
        window.SetHandler([handler](UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
            // Taken before the test's handler, which therefore never sees the stop message.
            if (message == kStopThreadMessage) {
                PostQuitMessage(0);
                return true;
            }
            return handler && handler(message, wParam, lParam, result);
        });
        window.CreateMessageWindow(L"TestThreadWindow");
        // Stored before m_ready is set, so the constructor's wait on the event makes the handle
        // visible to the creating thread.
        m_hwnd = window.GetSafeHwnd();
        m_ready.Set();
        RunMessageLoop();
        // Destroyed on the thread that made it, as Windows requires.
        window.DestroyWindow();
    });
    m_ready.Wait(5000);
}

WindowThread::~WindowThread() { Stop(); }

void WindowThread::Stop() {
    // Covers the destructor running after an explicit Stop(): with the thread finished there is no
    // loop left to post to, only a join.
    if (!m_thread.Started() || m_thread.Finished()) {
        m_thread.Join();
        return;
    }
    ::PostMessage(m_hwnd, kStopThreadMessage, 0, 0);
    JoinServingSends(m_thread);
}

}  // namespace kvwin::test
