#include "core/window_lifecycle.h"

#include <algorithm>
#include <vector>

#include "bridge/host_lifecycle.h"
#include "bridge/mouse_tracking.h"
#include "bridge/widget_host.h"
#include "core/dispatcher.h"
#include "core/handle_registry.h"
#include "core/message_pump.h"
#include "core/thread_context.h"
#include "core/wnd_access.h"
#include "kvwin/modal.h"
#include "kvwin/styles.h"
#include "kvwin/window_api.h"

namespace kvwin::detail {

namespace {

void Erase(std::vector<HWND>& list, HWND hwnd) { list.erase(std::remove(list.begin(), list.end(), hwnd), list.end()); }

// Sends WM_DESTROY to the window and then to its children, parents first.
void SendDestroyMessages(ThreadContext& context, HWND hwnd) {
    Wnd* wnd = context.FindWindowObject(hwnd);
    if (!wnd) return;
    WndAccess::Destroying(*wnd) = true;
    DispatchToWindow(context, hwnd, WM_DESTROY, 0, 0);
    wnd = context.FindWindowObject(hwnd);
    if (!wnd) return;
    const std::vector<HWND> children = WndAccess::Children(*wnd);
    for (HWND child : children) SendDestroyMessages(context, child);
}

// Removes the handle and cuts the object loose; no message reaches it afterwards.
void Unregister(ThreadContext& context, Wnd& wnd, HWND hwnd) {
    if (Dispatcher* dispatcher = context.DispatcherIfAny()) dispatcher->KillWindowTimers(hwnd);
    ForgetInputWindow(context, hwnd);
    ReleaseHost(wnd);
    if (Wnd* parent = context.FindWindowObject(WndAccess::Parent(wnd))) Erase(WndAccess::Children(*parent), hwnd);
    if (Wnd* owner = context.FindWindowObject(WndAccess::Owner(wnd))) Erase(WndAccess::Owned(*owner), hwnd);
    if (context.MainWindow() == hwnd) context.SetMainWindow(nullptr);
    HandleRegistry::Instance().Remove(hwnd);
    context.RemoveWindow(hwnd);
    WndAccess::Handle(wnd).store(nullptr, std::memory_order_release);
    WndAccess::Thread(wnd) = nullptr;
    WndAccess::Record(wnd).reset();
    WndAccess::Children(wnd).clear();
    WndAccess::Owned(wnd).clear();
    WndAccess::Parent(wnd) = nullptr;
    WndAccess::Owner(wnd) = nullptr;
    WndAccess::Destroying(wnd) = false;
}

// Children first, then the window: WM_NCDESTROY, unregistration, PostNcDestroy (which
// may delete the object, so nothing touches it after).
void FinishDestroy(ThreadContext& context, HWND hwnd) {
    Wnd* wnd = context.FindWindowObject(hwnd);
    if (!wnd) return;
    const std::vector<HWND> children = WndAccess::Children(*wnd);
    for (HWND child : children) FinishDestroy(context, child);
    wnd = context.FindWindowObject(hwnd);
    if (!wnd) return;
    DispatchToWindow(context, hwnd, WM_NCDESTROY, 0, 0);
    wnd = context.FindWindowObject(hwnd);
    if (!wnd) return;
    Unregister(context, *wnd, hwnd);
    wnd->PostNcDestroy();
}

}  // namespace

BOOL CreateWindowFor(Wnd& wnd, const CreateParams& params) {
    if (wnd.GetSafeHwnd()) return FALSE;
    ThreadContext& context = ThreadContext::Current();
    // Widgets live on the GUI thread only; windows of other threads are message-only.
    const bool messageOnly = params.parent == HWND_MESSAGE || !IsGuiThread();
    const bool child = (params.style & WS_CHILD) != 0 && params.parent != HWND_MESSAGE;
    if (child && !context.FindWindowObject(params.parent)) return FALSE;   // a child needs a parent of this thread
    context.EnsureDispatcher();

    auto record = std::make_shared<WindowRecord>();
    record->thread = context.shared_from_this();
    record->className = params.className ? params.className : L"";
    record->title = params.windowName ? params.windowName : L"";
    record->style = params.style & ~WS_VISIBLE;
    record->exStyle = params.exStyle;
    record->id = child ? params.id : 0;
    if (params.parent == HWND_MESSAGE) {
        record->parent = HWND_MESSAGE;
    } else if (child) {
        record->parent = params.parent;
    } else if (params.parent) {
        // A pop-up made with a child as parent is owned by that child's top-level window.
        record->owner = TopLevelWindow(params.parent);
    }
    record->rect = RECT{params.x, params.y, params.x + params.width, params.y + params.height};
    const HWND hwnd = HandleRegistry::Instance().Add(record);

    WndAccess::Handle(wnd).store(hwnd, std::memory_order_release);
    WndAccess::Thread(wnd) = &context;
    WndAccess::Record(wnd) = record;
    WndAccess::ClassName(wnd) = record->className;
    WndAccess::Style(wnd) = record->style;
    WndAccess::ExStyle(wnd) = record->exStyle;
    WndAccess::Id(wnd) = record->id;
    WndAccess::Parent(wnd) = child ? params.parent : nullptr;
    WndAccess::Owner(wnd) = record->owner;
    context.AddWindow(hwnd, &wnd);
    if (child) WndAccess::Children(*context.FindWindowObject(params.parent)).push_back(hwnd);
    if (Wnd* owner = context.FindWindowObject(record->owner)) WndAccess::Owned(*owner).push_back(hwnd);

    wnd.PreSubclassWindow();
    if (!messageOnly) {
        // A child of a message-only window gets no widget either.
        CreateHost(wnd, params.x, params.y, params.width, params.height);
        if (HostWidget* host = WndAccess::Host(wnd); host && host->Widget()->isWindow()) {
            host->Widget()->setWindowTitle(QString::fromWCharArray(record->title.data(), static_cast<qsizetype>(record->title.size())));
        }
    }

    WndAccess::InitializeClass(wnd);

    CREATESTRUCTW create{params.createParam, nullptr, nullptr, params.parent, params.height, params.width, params.y,
                         params.x, static_cast<LONG>(params.style), params.windowName, params.className, params.exStyle};
    if (DispatchToWindow(context, hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindowOf(wnd);
        return FALSE;
    }
    if (!context.FindWindowObject(hwnd)) return FALSE;   // destroyed during WM_CREATE
    WndAccess::ReportedSize(wnd) = SIZE{params.width, params.height};
    WndAccess::ReportedOrigin(wnd) = POINT{params.x, params.y};
    DispatchToWindow(context, hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(params.width, params.height));
    if (context.FindWindowObject(hwnd)) DispatchToWindow(context, hwnd, WM_MOVE, 0, MAKELPARAM(params.x, params.y));
    if ((params.style & WS_VISIBLE) && context.FindWindowObject(hwnd)) ::ShowWindow(hwnd, SW_SHOW);
    return context.FindWindowObject(hwnd) ? TRUE : FALSE;
}

BOOL DestroyWindowOf(Wnd& wnd) {
    const HWND hwnd = wnd.GetSafeHwnd();
    ThreadContext* context = WndAccess::Thread(wnd);
    if (!hwnd || !context) return FALSE;
    if (!context->IsCurrentThread()) return FALSE;   // only the window's thread may destroy it
    if (WndAccess::Destroying(wnd)) return TRUE;
    WndAccess::Destroying(wnd) = true;

    const std::vector<HWND> owned = WndAccess::Owned(wnd);
    for (HWND popup : owned) {
        if (Wnd* popupWnd = context->FindWindowObject(popup)) DestroyWindowOf(*popupWnd);
    }
    // A modal loop running for the window ends with it.
    EndModalLoop(hwnd, -1);
    // The window disappears before it hears of its end, as on Windows.
    if (HostWidget* host = WndAccess::Host(wnd)) host->Widget()->hide();
    SendDestroyMessages(*context, hwnd);
    FinishDestroy(*context, hwnd);
    return TRUE;
}

void ForgetThreadWindows(ThreadContext& context) {
    // No messages are sent, so the order does not matter.
    for (const auto& [hwnd, wnd] : context.WindowsSnapshot()) Unregister(context, *wnd, hwnd);
}

void OnApplicationEnding() {
    if (ThreadContext* context = ThreadContext::CurrentIfAny()) {
        ReleaseAllHosts(*context);
        context->DropQtParts();
    }
}

}  // namespace kvwin::detail
