/*
 * Decides which messages may cross between processes and answers a peer's find, post and activate
 * requests. Posting and activating first pass the peer's token and handle through ServedWindow,
 * which yields a local HWND or null, and then queue a message. A find reads the handle registry
 * and stamps its reply with the same token that ServedWindow compares.
 */
#include "ipc/request_rules.h"

#include "core/handle_registry.h"
#include "core/message_pump.h"
#include "core/thread_context.h"
#include "kvwin/messages.h"
#include "kvwin/queue.h"
#include "kvwin/styles.h"

namespace kvwin::ipc {

bool MaySendAcross(UINT message) {
    return message == WM_COPYDATA || message == WM_COMMAND || message == WM_CLOSE || message == WM_NULL;
}

// WM_COPYDATA can be sent but not posted, since PostFromPeer passes on just the message and
// wParam, leaving its record no way through.
bool MayPostAcross(UINT message) { return message == WM_COMMAND || message == WM_CLOSE; }

HWND ServedWindow(const WindowRef& ref, uint64_t ownToken) {
    if (ref.token != ownToken) return nullptr;
    const HWND hwnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(ref.handle));
    bool served = false;
    // `served` starts false, so a handle for which the callback does not run counts as not served.
    detail::HandleRegistry::Instance().WithRecord(hwnd, [&](const detail::WindowRecord& record) {
        served = !record.remote && record.thread && record.thread->Alive() && !(record.style & WS_CHILD) &&
                 record.parent != HWND_MESSAGE;
    });
    return served ? hwnd : nullptr;
}

FindReply AnswerFind(const FindRequest& request, uint64_t ownToken) {
    FindReply reply;
    reply.token = ownToken;
    const std::vector<FoundWindow> found = detail::HandleRegistry::Instance().FindTopLevel(
        request.anyClass ? nullptr : request.className.c_str(), request.anyTitle ? nullptr : request.title.c_str());
    for (const FoundWindow& window : found) {
        if (reply.windows.size() == kFoundWindowsCap) break;
        reply.windows.push_back({static_cast<uint64_t>(reinterpret_cast<uintptr_t>(window.hwnd)), window.topmost, window.zStamp});
    }
    return reply;
}

WireStatus PostFromPeer(const MessageRequest& request, uint64_t ownToken) {
    if (!MayPostAcross(request.message)) return WireStatus::Refused;
    const HWND hwnd = ServedWindow(request.target, ownToken);
    // A control handle in a command's lParam would name nothing here.
    if (!hwnd || !::PostMessage(hwnd, request.message, static_cast<WPARAM>(request.wParam), 0)) return WireStatus::NoWindow;
    return WireStatus::Done;
}

WireStatus ActivateFromPeer(const WindowRef& ref, uint64_t ownToken) {
    const HWND hwnd = ServedWindow(ref, ownToken);
    // Done means the request was queued; the window may not be raised yet.
    if (!hwnd || !::PostMessage(hwnd, detail::kMessageRaiseFromPeer, 0, 0)) return WireStatus::NoWindow;
    return WireStatus::Done;
}

}  // namespace kvwin::ipc
