// SendMessageTimeout: a send whose waiter may leave before the answer. The record of a
// send given up on stays alive, with a wake descriptor of its own, until its window's
// thread has answered it.
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "core/handle_registry.h"
#include "core/message_pump.h"
#include "core/thread_context.h"
#include "kvwin/queue.h"

namespace {

using kvwin::detail::HandleRegistry;
using kvwin::detail::ThreadContext;
using kvwin::detail::WindowRecord;

// The answering thread writes the wake descriptor after the waiter may have gone, so the
// descriptor belongs to the send and is closed only after the send is finished.
class TimedSend {
public:
    TimedSend() : m_wake{::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)} {}
    int WakeFd() const { return m_wake.fd; }
    kvwin::DeferredSend& Send() { return m_send; }

private:
    struct Descriptor {
        int fd;
        ~Descriptor() {
            if (fd >= 0) ::close(fd);
        }
    };
    Descriptor m_wake;                 // declared first: closed after the send below
    kvwin::DeferredSend m_send;
};

std::mutex g_abandonedLock;
// Never destroyed: a send still unanswered when the program ends would make its exit wait
// for a window thread that may never answer.
auto* const g_abandoned = new std::vector<std::unique_ptr<TimedSend>>;   // guarded by g_abandonedLock

// Frees the sends given up on whose answers have come.
void ReapAbandoned() {
    std::vector<std::unique_ptr<TimedSend>> answered;
    {
        std::lock_guard<std::mutex> lock(g_abandonedLock);
        auto split = std::partition(g_abandoned->begin(), g_abandoned->end(),
                                    [](const std::unique_ptr<TimedSend>& send) { return !send->Send().Answered(); });
        answered.assign(std::make_move_iterator(split), std::make_move_iterator(g_abandoned->end()));
        g_abandoned->erase(split, g_abandoned->end());
    }
}

}  // namespace

LRESULT SendMessageTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT /*flags*/, UINT timeoutMs,
                           DWORD_PTR* result) {
    ReapAbandoned();
    const int limitMs = static_cast<int>(std::min<UINT>(timeoutMs, 0x7FFFFFFF));
    if (ThreadContext* current = ThreadContext::CurrentIfAny(); current && current->FindWindowObject(hwnd)) {
        const LRESULT answer = kvwin::detail::DispatchToWindow(*current, hwnd, message, wParam, lParam);
        if (result) *result = static_cast<DWORD_PTR>(answer);
        return 1;
    }
    std::shared_ptr<kvwin::RemoteWindow> remote;
    if (!HandleRegistry::Instance().WithRecord(hwnd, [&](const WindowRecord& record) { remote = record.remote; })) return 0;
    if (remote) {
        LRESULT answer = 0;
        if (!remote->SendTimeout(message, wParam, lParam, limitMs, &answer)) return 0;
        if (result) *result = static_cast<DWORD_PTR>(answer);
        return 1;
    }
    auto timed = std::make_unique<TimedSend>();
    if (timed->WakeFd() < 0 || !timed->Send().Start(hwnd, message, wParam, lParam, timed->WakeFd())) return 0;
    kvwin::WaitServingSends([&] { return timed->Send().Answered(); }, kvwin::ServingWait{timed->WakeFd(), limitMs});
    // An answer that came as the time ran out still counts.
    if (!timed->Send().Answered()) {
        std::lock_guard<std::mutex> lock(g_abandonedLock);
        g_abandoned->push_back(std::move(timed));
        return 0;
    }
    if (result) *result = static_cast<DWORD_PTR>(timed->Send().Result());
    return 1;
}
