// Everything one thread owns in the window layer: its eventfd, the queue of posted
// messages, the list of sends waiting for it, its windows, timers and modal frames.
// Posts and sends come in from any thread under m_lock; everything else is touched only
// by the owning thread.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "core/pending_send.h"
#include "core/post_ring.h"
#include "kvwin/types.h"

namespace kvwin {
class Wnd;
}

namespace kvwin::detail {

class Dispatcher;
struct ModalFrame;
struct InputState;

// The message a window procedure is running, for Default(), InSendMessage and the
// message time; a chain because handlers nest.
struct CurrentMessage {
    const CurrentMessage* outer;
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool sentFromOtherThread;
};

class ThreadContext : public std::enable_shared_from_this<ThreadContext> {
public:
    // The calling thread's context, made on first use.
    static ThreadContext& Current();
    static std::shared_ptr<ThreadContext> CurrentShared();
    static ThreadContext* CurrentIfAny();
    // The context of the GUI thread (the QApplication's), once that thread has a
    // dispatcher; null before and after.
    static std::shared_ptr<ThreadContext> GuiThread();

    ThreadContext();
    ~ThreadContext();
    ThreadContext(const ThreadContext&) = delete;
    ThreadContext& operator=(const ThreadContext&) = delete;

    // --- any thread ---
    // False when the thread has ended; the message is then dropped.
    bool EnqueuePost(const MSG& message);
    // False when the thread has ended; the caller answers the send with 0 itself.
    bool EnqueueSend(PendingSend* send);
    int EventFd() const { return m_eventFd; }
    bool Alive() const { return m_alive.load(std::memory_order_acquire); }
    bool IsCurrentThread() const;

    // --- owning thread only ---
    // Answers every send that is queued now, including those queued while answering.
    void ServeSends();
    // Called when the eventfd is readable under a Qt event loop: sends first, then the
    // posts that were queued when it began, then a pending quit.
    void OnWake();
    // Reads the eventfd so it is no longer readable; posts and sends stay queued.
    void ClearWake();
    // Makes the eventfd readable again when work is left, so the event loop comes back.
    void RearmIfWorkLeft();

    void RequestQuit(int exitCode);
    bool QuitPending() const { return m_quitPending; }
    int QuitCode() const { return m_quitCode; }
    void ClearQuit() { m_quitPending = false; }

    // Makes sure the thread has a Qt event dispatcher and our socket notifier on it.
    Dispatcher& EnsureDispatcher();
    Dispatcher* DispatcherIfAny() const { return m_dispatcher; }

    void AddWindow(HWND hwnd, Wnd* wnd) { m_windows[hwnd] = wnd; }
    void RemoveWindow(HWND hwnd) { m_windows.erase(hwnd); }
    void ReplaceWindowObject(HWND hwnd, Wnd* wnd) { m_windows[hwnd] = wnd; }
    Wnd* FindWindowObject(HWND hwnd) const {
        auto it = m_windows.find(hwnd);
        return it == m_windows.end() ? nullptr : it->second;
    }
    size_t WindowCount() const { return m_windows.size(); }
    std::vector<std::pair<HWND, Wnd*>> WindowsSnapshot() const { return {m_windows.begin(), m_windows.end()}; }

    std::vector<ModalFrame*>& Frames() { return m_frames; }

    HWND MainWindow() const { return m_mainWindow; }
    void SetMainWindow(HWND hwnd) { m_mainWindow = hwnd; }

    const CurrentMessage* Message() const { return m_message; }
    void SetMessage(const CurrentMessage* message) { m_message = message; }
    DWORD LastMessageTime() const { return m_lastMessageTime; }
    void SetLastMessageTime(DWORD time) { m_lastMessageTime = time; }

    InputState& Input();

    // Dialogs and boxes started on this thread run here, message-only, rather than on the
    // GUI thread.
    bool KeepsModalWindows() const { return m_keepsModalWindows; }
    void KeepModalWindows() { m_keepsModalWindows = true; }

    void AddExitHandler(std::function<void()> handler) { m_exitHandlers.push_back(std::move(handler)); }

    // The window objects whose handlers run now (a window procedure, a pre-translation, a
    // modal loop), innermost last; only compared, never followed.
    std::vector<const Wnd*>& BusyObjects() { return m_busy; }
    // Objects waiting to be deleted once none of the objects they watch is busy.
    struct DeferredDeletion {
        Wnd* object;
        std::vector<const Wnd*> watched;   // the object and its child windows' objects
    };
    std::vector<DeferredDeletion>& DeferredDeletions() { return m_deferred; }

    // The thread is ending: queued sends are answered with 0, posts dropped, windows
    // forgotten (their objects stay, without a window), the Qt parts deleted.
    void Shutdown();
    // QApplication is going away: the Qt parts of this thread go first.
    void DropQtParts();

private:
    void DeliverPosts();
    void EndFramesForQuit();
    void Wake();
    void WriteEventFd();

    const int m_eventFd;
    std::atomic<bool> m_alive{true};
    unsigned long m_threadId;

    std::mutex m_lock;
    PostRing m_posts;                  // guarded by m_lock
    PendingSend* m_sendHead = nullptr; // guarded by m_lock
    PendingSend* m_sendTail = nullptr; // guarded by m_lock
    std::atomic<int> m_sendsQueued{0}; // written under m_lock; read without it to skip the lock
    bool m_accepting = true;           // guarded by m_lock; false once the thread ends
    // Guarded by m_lock: the eventfd was written and not yet read, so another write is not
    // needed. Deciding under the lock keeps a wake from being lost between read and drain.
    bool m_wakePending = false;

    bool m_quitPending = false;
    int m_quitCode = 0;
    Dispatcher* m_dispatcher = nullptr;
    std::unordered_map<HWND, Wnd*> m_windows;
    std::vector<ModalFrame*> m_frames;
    HWND m_mainWindow = nullptr;
    const CurrentMessage* m_message = nullptr;
    DWORD m_lastMessageTime = 0;
    std::unique_ptr<InputState> m_input;
    std::vector<std::function<void()>> m_exitHandlers;
    bool m_keepsModalWindows = false;
    std::vector<const Wnd*> m_busy;
    std::vector<DeferredDeletion> m_deferred;
};

}  // namespace kvwin::detail
