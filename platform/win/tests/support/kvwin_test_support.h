// Helpers for the window layer's tests: pumping the Qt event loop with a time-out, a
// window that records its messages, and a thread with its own message loop.
#pragma once

#include <QEvent>
#include <QPoint>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "karvo/event.h"
#include "karvo/worker_thread.h"
#include "kvwin/wnd.h"

class QWidget;

namespace kvwin::test {

// Delivers a mouse event to the widget as the platform would (local position in the
// widget; the global one follows from it); timeMs 0 lets the layer use the clock.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier, unsigned long timeMs = 0);
// The pointer enters the widget at the point (local), or leaves it.
void SendEnter(QWidget* widget, QPoint where);
void SendLeave(QWidget* widget);
// Delivers a key event to the widget, with its text.
void SendKey(QWidget* widget, QEvent::Type type, int key, const QString& text = {},
             Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false);

// Runs the calling thread's event loop until done() is true or timeoutMs passed.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000);
void PumpFor(int ms);

struct Seen {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Seen& other) const = default;
};

// A window whose procedure records every message (by a shared log, so sequences across
// several windows can be checked) and lets the test answer chosen ones.
class RecordingWnd : public Wnd {
public:
    using Handler = std::function<bool(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)>;

    explicit RecordingWnd(std::shared_ptr<std::vector<Seen>> log = std::make_shared<std::vector<Seen>>())
        : m_log(std::move(log)) {}
    ~RecordingWnd() override { DestroyWindow(); }

    void SetHandler(Handler handler) { m_handler = std::move(handler); }
    // Only these messages are logged (empty: all).
    void LogOnly(std::vector<UINT> messages) { m_filter = std::move(messages); }
    std::vector<Seen>& Log() { return *m_log; }
    std::vector<UINT> Messages() const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    std::shared_ptr<std::vector<Seen>> m_log;
    std::vector<UINT> m_filter;
    Handler m_handler;
};

// A visible pop-up that records the notifications of its controls (WM_COMMAND) as
// (id, code); it is shown and exposed when made, so its controls paint.
using Notices = std::vector<std::pair<WORD, WORD>>;

class Panel : public RecordingWnd {
public:
    Panel();
    Notices Notifications();
};

// A thread that makes a message-only window, runs its message loop and ends when Stop()
// (or its destructor) asks. The handler runs on that thread.
class WindowThread {
public:
    explicit WindowThread(RecordingWnd::Handler handler = {});
    ~WindowThread();
    HWND Window() const { return m_hwnd; }
    void Stop();   // ends the loop, destroys the window, joins

private:
    karvo::WorkerThread m_thread;
    karvo::Event m_ready{karvo::Event::Reset::Manual};
    HWND m_hwnd = nullptr;
};

// The private message WindowThread ends on.
inline constexpr UINT kStopThreadMessage = 0x7F00;

}  // namespace kvwin::test
