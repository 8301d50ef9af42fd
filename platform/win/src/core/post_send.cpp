// PostMessage, SendMessage and the waits that answer sends while they block.
#include <poll.h>

#include <cerrno>
#include <chrono>

#include "core/handle_registry.h"
#include "core/message_pump.h"
#include "core/pending_send.h"
#include "core/thread_context.h"
#include "karvo/worker_thread.h"
#include "kvwin/queue.h"

using kvwin::detail::HandleRegistry;
using kvwin::detail::PendingSend;
using kvwin::detail::ThreadContext;
using kvwin::detail::WindowRecord;

// The queue entry is stamped here on the posting thread, so its time and pointer position are
// those of the post, not of the delivery.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const MSG queued = kvwin::detail::MakeQueuedMessage(hwnd, message, wParam, lParam);
    bool posted = false;
    std::shared_ptr<kvwin::RemoteWindow> remote;
    HandleRegistry::Instance().WithRecord(hwnd, [&](const WindowRecord& record) {
        if (record.remote) {
            remote = record.remote;
        } else {
            // False once the target thread has begun to shut down and takes no more posts.
            posted = record.thread->EnqueuePost(queued);
        }
    });
    if (remote) return remote->Post(message, wParam, lParam) ? TRUE : FALSE;
    return posted ? TRUE : FALSE;
}

// Three ways to an answer: a window of this thread has its procedure called directly, a remote one
// goes through its RemoteWindow, and one of another thread gets a record queued while this thread
// waits.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (ThreadContext* current = ThreadContext::CurrentIfAny()) {
        if (current->FindWindowObject(hwnd)) return kvwin::detail::DispatchToWindow(*current, hwnd, message, wParam, lParam);
    }
    ThreadContext& self = ThreadContext::Current();
    PendingSend send;
    send.hwnd = hwnd;
    send.message = message;
    send.wParam = wParam;
    send.lParam = lParam;
    // The answer is announced on this thread's own eventfd, the one the wait below polls.
    send.wakeFd = self.EventFd();
    enum class Route { Stale, Remote, Queued, Ended } route = Route::Stale;
    std::shared_ptr<kvwin::RemoteWindow> remote;
    HandleRegistry::Instance().WithRecord(hwnd, [&](const WindowRecord& record) {
        if (record.remote) {
            remote = record.remote;
            route = Route::Remote;
        } else if (record.thread.get() == &self) {
            // Our own window that has no object yet (being made) or no longer: nothing runs.
            route = Route::Stale;
        } else {
            route = record.thread->EnqueueSend(&send) ? Route::Queued : Route::Ended;
        }
    });
    if (route == Route::Remote) return remote->Send(message, wParam, lParam);
    // The record was never linked into a list here, so it may go out of scope at once.
    if (route != Route::Queued) return 0;
    // Sends to this thread are answered during the wait; otherwise two threads sending to each
    // other would block forever.
    kvwin::WaitServingSends([&] { return send.answered.load(std::memory_order_acquire); });
    // The record is on this stack, and the answering thread still writes the descriptor and
    // `finished` after setting `answered`.
    kvwin::detail::WaitUntilFinished(send);
    return send.result;
}

// Quit is a flag on the context, not a queue entry; the loops end only once the posts have
// drained.
void PostQuitMessage(int exitCode) { ThreadContext::Current().RequestQuit(exitCode); }

// Looks at the innermost message only: a handler of another thread's send that itself sends to a
// window of its own thread gets FALSE in there.
BOOL InSendMessage() {
    ThreadContext* context = ThreadContext::CurrentIfAny();
    const kvwin::detail::CurrentMessage* current = context ? context->Message() : nullptr;
    return current && current->sentFromOtherThread ? TRUE : FALSE;
}

// Sends leave this time alone; only delivered queued messages set it.
DWORD GetMessageTime() {
    ThreadContext* context = ThreadContext::CurrentIfAny();
    return context ? context->LastMessageTime() : 0;
}

namespace kvwin {

namespace detail {

WaitOutcome WaitServingSendsImpl(bool (*done)(void*), void* context, const ServingWait& options) {
    using Clock = std::chrono::steady_clock;
    ThreadContext& self = ThreadContext::Current();
    const bool bounded = options.timeoutMs >= 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(bounded ? options.timeoutMs : 0);
    WaitOutcome outcome = WaitOutcome::TimedOut;
    for (;;) {
        // Served before each look at the condition, as a handler run here may make it true; even a
        // timeout of 0 serves once.
        self.ServeSends();
        if (done(context)) {
            outcome = WaitOutcome::Done;
            break;
        }
        int waitMs = -1;
        if (bounded) {
            // Rounded up, so 0.4 ms left polls for 1 ms instead of ending early.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) break;
            waitMs = static_cast<int>(left);
        }
        pollfd fds[2] = {{self.EventFd(), POLLIN, 0}, {options.extraFd, POLLIN, 0}};
        const int ready = ::poll(fds, options.extraFd >= 0 ? 2 : 1, waitMs);
        if (ready < 0 && errno != EINTR) break;
        // A poll that timed out or was interrupted goes round again, giving the condition a last
        // look.
        if (ready <= 0) continue;
        // Drained before the next turn serves sends, so a send queued later writes the eventfd
        // again.
        if (fds[0].revents) self.ClearWake();
        if (options.extraFd >= 0 && fds[1].revents) {
            self.ServeSends();
            outcome = done(context) ? WaitOutcome::Done : WaitOutcome::ExtraFdReady;
            break;
        }
    }
    // The wake-ups read here may have announced posts for the thread's event loop.
    self.RearmIfWorkLeft();
    return outcome;
}

// The request can live on this stack because the send returns only after its answer; `ran` stays
// false when no thread ran the call.
bool CallOnWindowThreadImpl(HWND hwnd, void (*call)(void*), void* context) {
    CallRequest request{call, context};
    ::SendMessage(hwnd, kMessageCallOnThread, 0, reinterpret_cast<LPARAM>(&request));
    return request.ran;
}

}  // namespace detail

// A negative timeout waits without limit, 0 checks once.
bool JoinServingSends(karvo::WorkerThread& worker, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    // A worker's end does not wake this thread, so the wait looks again every few ms.
    constexpr int kRecheckMs = 2;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    while (!worker.WaitFor(0)) {
        int slice = kRecheckMs;
        if (timeoutMs >= 0) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return false;
            // With 5 ms left the slices are at most 2, 2 and 1 ms.
            slice = static_cast<int>(std::min<long long>(left, kRecheckMs));
        }
        WaitServingSends([&] { return worker.Finished(); }, ServingWait{-1, slice});
    }
    worker.Join();
    return true;
}

struct DeferredSend::State {
    PendingSend send;
    bool started = false;
};

DeferredSend::DeferredSend() : m_state(std::make_unique<State>()) {}

// Blocks until the answer is in, since the target's list may still point at the record.
DeferredSend::~DeferredSend() {
    if (m_state->started) {
        WaitServingSends([this] { return Answered(); });
        detail::WaitUntilFinished(m_state->send);
    }
}

// Unlike SendMessage, this also queues for a window of the calling thread, which answers when it
// next serves sends.
bool DeferredSend::Start(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, int wakeFd) {
    if (m_state->started && !Answered()) return false;
    // An answered record may still be in use by the answering thread, whose late store to
    // `finished` would spoil the reset below.
    if (m_state->started) detail::WaitUntilFinished(m_state->send);
    PendingSend& send = m_state->send;
    send.hwnd = hwnd;
    send.message = message;
    send.wParam = wParam;
    send.lParam = lParam;
    send.result = 0;
    send.wakeFd = wakeFd;
    send.answered.store(false, std::memory_order_relaxed);
    send.finished.store(false, std::memory_order_relaxed);
    bool queued = false;
    HandleRegistry::Instance().WithRecord(hwnd, [&](const WindowRecord& record) {
        if (!record.remote) queued = record.thread->EnqueueSend(&send);
    });
    m_state->started = queued;
    // Nobody else will answer, so the record is answered with 0 here, which also signals wakeFd.
    if (!queued) detail::AnswerSend(&send, 0);
    return queued;
}

// The acquire pairs with the release in AnswerSend, making the result readable once this is true.
bool DeferredSend::Answered() const { return m_state->send.answered.load(std::memory_order_acquire); }

LRESULT DeferredSend::Result() const { return Answered() ? m_state->send.result : 0; }

// Handlers run on the ending thread after its waiting sends are answered with 0 and before its
// windows are forgotten.
void AtThreadExit(void (*handler)(void*), void* context) {
    ThreadContext::Current().AddExitHandler([handler, context] { handler(context); });
}

}  // namespace kvwin
