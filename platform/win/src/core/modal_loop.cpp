// Modal loops as nested Qt event loops, one frame per loop.
#include <QEventLoop>

#include <algorithm>

#include "core/dispatcher.h"
#include "core/modal_frame.h"
#include "core/thread_context.h"
#include "kvwin/modal.h"
#include "kvwin/queue.h"

namespace kvwin {

namespace detail {

void EndFrameForQuit(ModalFrame& frame) {
    if (frame.quit) return;
    frame.quit = true;
    frame.ended = true;
    if (frame.loop) frame.loop->exit(0);
}

namespace {

// Runs one frame; the frame is on the context's stack while its loop runs.
void RunFrame(ThreadContext& context, ModalFrame& frame) {
    context.EnsureDispatcher();
    QEventLoop loop;
    frame.loop = &loop;
    context.Frames().push_back(&frame);
    // A quit already due ends the loop as soon as it looks at its queue.
    if (context.QuitPending()) context.RearmIfWorkLeft();
    if (!frame.ended) loop.exec();
    auto& frames = context.Frames();
    frames.erase(std::remove(frames.begin(), frames.end(), &frame), frames.end());
    frame.loop = nullptr;
}

}  // namespace

}  // namespace detail

int RunModalLoop(HWND hwnd) {
    detail::ThreadContext& context = detail::ThreadContext::Current();
    if (context.QuitPending()) return -1;
    detail::ModalFrame frame;
    frame.hwnd = hwnd;
    detail::RunFrame(context, frame);
    return frame.quit ? -1 : frame.result;
}

BOOL EndModalLoop(HWND hwnd, int result) {
    detail::ThreadContext* context = detail::ThreadContext::CurrentIfAny();
    if (!context || !hwnd) return FALSE;
    auto& frames = context->Frames();
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        detail::ModalFrame& frame = **it;
        if (frame.hwnd != hwnd || frame.ended) continue;
        frame.ended = true;
        frame.result = result;
        // Takes effect when control is back in this frame's loop, after any inner loop.
        frame.loop->exit(0);
        return TRUE;
    }
    return FALSE;
}

int ModalDepth() {
    detail::ThreadContext* context = detail::ThreadContext::CurrentIfAny();
    if (!context) return 0;
    const auto& frames = context->Frames();
    return static_cast<int>(std::count_if(frames.begin(), frames.end(), [](const detail::ModalFrame* frame) {
        return frame->hwnd != nullptr;
    }));
}

int RunMessageLoop() {
    detail::ThreadContext& context = detail::ThreadContext::Current();
    if (!context.QuitPending()) {
        detail::ModalFrame frame;
        detail::RunFrame(context, frame);
    }
    context.ClearQuit();
    return context.QuitCode();
}

}  // namespace kvwin
