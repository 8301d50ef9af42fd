#include "core/thread_context.h"

#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "bridge/host_lifecycle.h"
#include "bridge/input_state.h"
#include "core/dispatcher.h"
#include "core/message_pump.h"
#include "core/modal_frame.h"
#include "core/window_lifecycle.h"

namespace kvwin::detail {

namespace {

// Ends the thread's context when the thread ends. Windows' own contexts stay alive while
// a handle record still points at them, so late senders find a dead context, not freed
// memory.
struct ContextHolder {
    std::shared_ptr<ThreadContext> context;
    ~ContextHolder() {
        if (context) context->Shutdown();
    }
};

thread_local ContextHolder t_holder;

std::mutex g_guiContextLock;
std::weak_ptr<ThreadContext> g_guiContext;   // guarded by g_guiContextLock

}  // namespace

void AnswerSend(PendingSend* send, LRESULT result) {
    send->result = result;
    send->answered.store(true, std::memory_order_release);
    if (send->wakeFd >= 0) {
        const uint64_t one = 1;
        ssize_t written;
        do {
            written = ::write(send->wakeFd, &one, sizeof one);
        } while (written < 0 && errno == EINTR);
    }
    // From here on the waiter may release the record; nothing touches it after this.
    send->finished.store(true, std::memory_order_release);
}

void WaitUntilFinished(const PendingSend& send) {
    while (!send.finished.load(std::memory_order_acquire)) std::this_thread::yield();
}

ThreadContext& ThreadContext::Current() { return *CurrentShared(); }

std::shared_ptr<ThreadContext> ThreadContext::CurrentShared() {
    if (!t_holder.context) t_holder.context = std::make_shared<ThreadContext>();
    return t_holder.context;
}

ThreadContext* ThreadContext::CurrentIfAny() { return t_holder.context.get(); }

std::shared_ptr<ThreadContext> ThreadContext::GuiThread() {
    std::lock_guard<std::mutex> lock(g_guiContextLock);
    std::shared_ptr<ThreadContext> context = g_guiContext.lock();
    return context && context->Alive() ? context : nullptr;
}

ThreadContext::ThreadContext()
    : m_eventFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)), m_threadId(static_cast<unsigned long>(::pthread_self())) {}

ThreadContext::~ThreadContext() {
    if (m_eventFd >= 0) ::close(m_eventFd);
}

bool ThreadContext::IsCurrentThread() const { return CurrentIfAny() == this; }

void ThreadContext::WriteEventFd() {
    const uint64_t one = 1;
    ssize_t written;
    do {
        written = ::write(m_eventFd, &one, sizeof one);
    } while (written < 0 && errno == EINTR);
}

void ThreadContext::Wake() {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_wakePending) return;
        m_wakePending = true;
    }
    WriteEventFd();
}

bool ThreadContext::EnqueuePost(const MSG& message) {
    bool write;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_accepting) return false;
        m_posts.Push(message);
        write = !m_wakePending;
        m_wakePending = true;
    }
    if (write) WriteEventFd();
    return true;
}

bool ThreadContext::EnqueueSend(PendingSend* send) {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_accepting) return false;
        send->next = nullptr;
        if (m_sendTail) {
            m_sendTail->next = send;
        } else {
            m_sendHead = send;
        }
        m_sendTail = send;
        m_sendsQueued.fetch_add(1, std::memory_order_release);
        m_wakePending = true;
    }
    // A thread waiting in its own send must see this at once, so sends always write.
    WriteEventFd();
    return true;
}

void ThreadContext::ClearWake() {
    // One read takes the whole counter of an eventfd.
    uint64_t value;
    ssize_t got;
    do {
        got = ::read(m_eventFd, &value, sizeof value);
    } while (got < 0 && errno == EINTR);
    // Cleared after the read: whatever is queued from here on writes again, and whatever
    // was queued before is seen by the drain that follows.
    std::lock_guard<std::mutex> lock(m_lock);
    m_wakePending = false;
}

void ThreadContext::RearmIfWorkLeft() {
    bool work;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        work = m_sendHead != nullptr || !m_posts.Empty();
    }
    if (work || (m_quitPending && !m_frames.empty())) Wake();
}

void ThreadContext::ServeSends() {
    while (m_sendsQueued.load(std::memory_order_acquire) > 0) {
        PendingSend* send;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            send = m_sendHead;
            if (!send) return;
            m_sendHead = send->next;
            if (!m_sendHead) m_sendTail = nullptr;
            m_sendsQueued.fetch_sub(1, std::memory_order_relaxed);
        }
        // Popped before it runs, so the handler may send, post or run a modal loop.
        AnswerSend(send, DispatchSentFromOtherThread(*this, send->hwnd, send->message, send->wParam, send->lParam));
    }
}

void ThreadContext::OnWake() {
    ClearWake();
    ServeSends();
    DeliverPosts();
    if (m_quitPending) EndFramesForQuit();
}

void ThreadContext::DeliverPosts() {
    // Only what was queued when this began, so a flood of posts cannot starve painting
    // and input; the rest comes with the next wake.
    size_t budget;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        budget = m_posts.Size();
    }
    while (budget-- > 0) {
        ServeSends();
        MSG message;
        bool write = false;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (!m_posts.Pop(&message)) return;
            // A handler may run a nested loop; it must find the rest of the queue.
            if (!m_posts.Empty() && !m_wakePending) {
                m_wakePending = true;
                write = true;
            }
        }
        if (write) WriteEventFd();
        DeliverQueuedMessage(*this, message);
    }
    RearmIfWorkLeft();
}

void ThreadContext::RequestQuit(int exitCode) {
    m_quitPending = true;
    m_quitCode = exitCode;
    Wake();
}

void ThreadContext::EndFramesForQuit() {
    bool postsLeft;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        postsLeft = !m_posts.Empty();
    }
    // The quit message comes after every message posted before it.
    if (postsLeft) return;
    for (auto it = m_frames.rbegin(); it != m_frames.rend(); ++it) EndFrameForQuit(**it);
}

Dispatcher& ThreadContext::EnsureDispatcher() {
    if (!m_dispatcher) {
        m_dispatcher = new Dispatcher(*this);
        // Other threads hand their dialogs and boxes to the GUI thread through its context.
        if (IsGuiThread()) {
            std::lock_guard<std::mutex> lock(g_guiContextLock);
            g_guiContext = weak_from_this();
        }
    }
    return *m_dispatcher;
}

InputState& ThreadContext::Input() {
    if (!m_input) m_input = std::make_unique<InputState>();
    return *m_input;
}

void ThreadContext::DropQtParts() {
    delete m_dispatcher;
    m_dispatcher = nullptr;
}

void ThreadContext::Shutdown() {
    PendingSend* sends;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_accepting = false;
        sends = m_sendHead;
        m_sendHead = m_sendTail = nullptr;
        m_sendsQueued.store(0, std::memory_order_relaxed);
        m_posts.Clear();
    }
    m_alive.store(false, std::memory_order_release);
    while (sends) {
        PendingSend* next = sends->next;
        AnswerSend(sends, 0);
        sends = next;
    }
    for (auto& handler : m_exitHandlers) handler();
    m_exitHandlers.clear();
    ForgetThreadWindows(*this);
    DropQtParts();
}

}  // namespace kvwin::detail
