#include "core/gui_thread_call.h"

#include <memory>

#include "bridge/host_lifecycle.h"
#include "core/message_pump.h"
#include "core/pending_send.h"
#include "core/thread_context.h"
#include "kvwin/modal.h"
#include "kvwin/queue.h"

namespace kvwin {

namespace detail {

bool ModalRunsOnGuiThread() {
    if (IsGuiThread()) return false;
    ThreadContext* self = ThreadContext::CurrentIfAny();
    if (self && self->KeepsModalWindows()) return false;
    return ThreadContext::GuiThread() != nullptr;
}

bool CallOnGuiThreadImpl(void (*call)(void*), void* context) {
    if (IsGuiThread()) {
        call(context);
        return true;
    }
    std::shared_ptr<ThreadContext> gui = ThreadContext::GuiThread();
    if (!gui) return false;
    ThreadContext& self = ThreadContext::Current();
    CallRequest request{call, context};
    // A send, not a post: the GUI thread answers it also while it waits in a send of its
    // own (to this very thread, perhaps), where posted work would never run.
    PendingSend send;
    send.message = kMessageCallOnThread;
    send.lParam = reinterpret_cast<LPARAM>(&request);
    send.wakeFd = self.EventFd();
    if (!gui->EnqueueSend(&send)) return false;
    WaitServingSends([&] { return send.answered.load(std::memory_order_acquire); });
    WaitUntilFinished(send);
    return request.ran;
}

}  // namespace detail

void KeepModalWindowsOnThisThread() { detail::ThreadContext::Current().KeepModalWindows(); }

}  // namespace kvwin
