#include "core/message_pump.h"

#include <atomic>

#include "bridge/input_state.h"
#include "bridge/layered_window.h"
#include "core/deferred_delete.h"
#include "core/handle_registry.h"
#include "core/thread_context.h"
#include "core/wnd_access.h"
#include "karvo/tick_count.h"
#include "kvwin/control_codes.h"
#include "kvwin/input.h"
#include "kvwin/styles.h"
#include "kvwin/window_api.h"

namespace kvwin::detail {

namespace {

// Last pointer position in screen coordinates, packed as two 32-bit halves; posts from
// any thread read it for their MSG::pt.
std::atomic<uint64_t> g_pointerPosition{0};

}  // namespace

void NotePointerPosition(int x, int y) {
    g_pointerPosition.store((static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y),
                            std::memory_order_relaxed);
}

POINT NotedPointerPosition() {
    const uint64_t packed = g_pointerPosition.load(std::memory_order_relaxed);
    return POINT{static_cast<LONG>(static_cast<int32_t>(packed >> 32)), static_cast<LONG>(static_cast<int32_t>(packed))};
}

MSG MakeQueuedMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return MSG{hwnd, message, wParam, lParam, karvo::GetTickCount(), NotedPointerPosition()};
}

void RelayToToolTips(ThreadContext& context, const MSG& message) {
    const auto& subscriptions = context.Input().tipSubscriptions;
    // By index: a tip may add or remove tools while it handles the relay.
    for (size_t i = 0; i < subscriptions.size(); ++i) {
        if (subscriptions[i].first != message.hwnd) continue;
        MSG copy = message;
        DispatchToWindow(context, subscriptions[i].second, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&copy));
    }
}

LRESULT DispatchToWindow(ThreadContext& context, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                         bool fromOtherThread) {
    Wnd* wnd = context.FindWindowObject(hwnd);
    // A call addressed to no window is a call on the thread itself (CallOnGuiThread).
    if (!wnd && !(hwnd == nullptr && message == kMessageCallOnThread)) return 0;
    if (message == kMessageCallOnThread) {
        auto* request = reinterpret_cast<CallRequest*>(lParam);
        request->call(request->context);
        request->ran = true;
        return 0;
    }
    CurrentMessage current{context.Message(), hwnd, message, wParam, lParam, fromOtherThread};
    context.SetMessage(&current);
    LRESULT result;
    {
        const BusyScope busy(context, wnd);
        result = wnd->WindowProc(message, wParam, lParam);
        context.SetMessage(current.outer);
    }
    return result;
}

LRESULT DispatchSentFromOtherThread(ThreadContext& context, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DispatchToWindow(context, hwnd, message, wParam, lParam, true);
}

HWND ParentForWalk(HWND hwnd) { return ::GetParent(hwnd); }

BOOL WalkPreTranslate(ThreadContext& context, MSG* message) {
    const HWND mainWindow = context.MainWindow();
    bool passedMain = false;
    for (HWND hwnd = message->hwnd; hwnd; hwnd = ParentForWalk(hwnd)) {
        // Windows of other threads in the chain have no object here; the walk goes past them.
        if (Wnd* wnd = context.FindWindowObject(hwnd)) {
            const BusyScope busy(context, wnd);
            if (wnd->PreTranslateMessage(message)) return TRUE;
        }
        if (hwnd == mainWindow) {
            passedMain = true;
            break;
        }
    }
    // A window outside the main window's tree (a modeless pop-up of nobody) still lets the
    // main window see its keys, where the application's accelerators live.
    if (!passedMain && mainWindow && TopLevelWindow(message->hwnd) != mainWindow) {
        if (Wnd* main = context.FindWindowObject(mainWindow)) {
            const BusyScope busy(context, main);
            return main->PreTranslateMessage(message);
        }
    }
    return FALSE;
}

void DeliverQueuedMessage(ThreadContext& context, MSG& message) {
    if (!context.FindWindowObject(message.hwnd)) return;   // destroyed before delivery
    if (message.message == kMessageLayeredUpdate) {
        HandleLayeredUpdate(context, message.hwnd);
        return;
    }
    context.SetLastMessageTime(message.time);
    if (message.message == kMessageRaiseFromPeer) {
        ::BringWindowToTop(message.hwnd);
        ::SetForegroundWindow(message.hwnd);
        return;
    }
    if ((message.message >= WM_MOUSEFIRST && message.message <= WM_MOUSELAST) || message.message == WM_MOUSELEAVE) {
        RelayToToolTips(context, message);
        if (!context.FindWindowObject(message.hwnd)) return;
    }
    if (!WalkPreTranslate(context, &message)) {
        // A key-down nobody took types its character, which follows it at once.
        ::TranslateMessage(&message);
        DispatchToWindow(context, message.hwnd, message.message, message.wParam, message.lParam);
    }
    FlushTranslatedCharacters(context);
}

}  // namespace kvwin::detail
