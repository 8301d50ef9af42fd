// Messages between windows and threads: posting and sending from any thread, waits that
// keep answering sends addressed to the waiting thread, and the thread's quit message.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

#include "kvwin/types.h"

namespace karvo {
class WorkerThread;
}

// Queues the message for the window's thread and returns at once. FALSE for a stale
// handle or a window whose thread has ended; a window destroyed before delivery drops it.
// Messages posted by one thread arrive in the order it posted them.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Runs the window's procedure and returns its result. Within a thread this is a call; to
// another thread's window the caller blocks until that thread has answered, and answers
// sends addressed to itself meanwhile (so A sends to B sends to A does not deadlock).
// 0 at once for a stale handle or a window whose thread has ended.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// SendMessageTimeout flags. The caller always answers sends to its thread while it waits
// (refusing them, as SMTO_BLOCK asks, could deadlock two threads), and a hung window is
// simply one that does not answer within the time.
inline constexpr UINT SMTO_NORMAL = 0x0000;
inline constexpr UINT SMTO_BLOCK = 0x0001;
inline constexpr UINT SMTO_ABORTIFHUNG = 0x0002;

// SendMessage that gives up after timeoutMs: nonzero, with the procedure's result in
// *result, when the window answered in time; 0 when it did not or does not exist. A send
// given up on is still handled by its window later; its answer is dropped.
LRESULT SendMessageTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                           DWORD_PTR* result);

// Ends every modal loop of the calling thread once the messages posted before it are
// handled; later loops end at once until the thread's message loop takes the quit.
void PostQuitMessage(int exitCode);

// TRUE while the calling thread runs a message sent by another thread.
BOOL InSendMessage();

// Tick count (ms) at which the message now being handled was queued.
DWORD GetMessageTime();

namespace kvwin {

enum class WaitOutcome { Done, ExtraFdReady, TimedOut };

struct ServingWait {
    int extraFd = -1;     // also return when this descriptor becomes readable
    int timeoutMs = -1;   // -1: no limit
};

namespace detail {
WaitOutcome WaitServingSendsImpl(bool (*done)(void*), void* context, const ServingWait& options);
bool CallOnWindowThreadImpl(HWND hwnd, void (*call)(void*), void* context);
}  // namespace detail

// Blocks until done() is true, answering only the sends addressed to the calling thread
// meanwhile (no posts, timers or painting run, as during a send). done() is checked after
// each answered send and each wake-up; give a timeout when nothing wakes this thread as
// the condition changes.
template <class Done>
WaitOutcome WaitServingSends(Done&& done, const ServingWait& options = {}) {
    using Callable = std::remove_reference_t<Done>;
    return detail::WaitServingSendsImpl([](void* context) { return static_cast<bool>((*static_cast<Callable*>(context))()); },
                                        &done, options);
}

// Waits for a worker's end while answering sends to this thread; a window thread joins
// every worker that may send to it this way. False when timeoutMs ran out first.
bool JoinServingSends(karvo::WorkerThread& worker, int timeoutMs = -1);

// Runs call() on the window's thread and waits for it (answering sends meanwhile); a
// direct call when that is the calling thread. False when the window does not exist.
template <class Call>
bool CallOnWindowThread(HWND hwnd, Call&& call) {
    using Callable = std::remove_reference_t<Call>;
    return detail::CallOnWindowThreadImpl(hwnd, [](void* context) { (*static_cast<Callable*>(context))(); }, &call);
}

// A send whose answer is collected later, for a thread that must keep serving other work
// (a listener) while the window's thread handles the message. When the answer is in, the
// wake descriptor (an eventfd or pipe) is written. The object must stay in place while
// the send is pending and the descriptor open until the object is gone; its destructor
// waits for the answer.
class DeferredSend {
public:
    DeferredSend();
    ~DeferredSend();
    DeferredSend(const DeferredSend&) = delete;
    DeferredSend& operator=(const DeferredSend&) = delete;

    // False (and answered with 0 at once) for a stale handle, an ended thread, a window of
    // another process, or a send already pending.
    bool Start(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, int wakeFd);
    bool Answered() const;
    LRESULT Result() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// The calling thread's own message loop (the loop of a thread that is not inside a modal
// loop): runs until PostQuitMessage, takes the quit and returns its exit code.
int RunMessageLoop();

// Runs on the calling thread as it ends, after its queued sends were answered with 0.
void AtThreadExit(void (*handler)(void*), void* context);

}  // namespace kvwin
