// Flat window functions that only read the handle registry, plus timers and the proxy
// handles of windows in other processes.
#include <algorithm>
#include <mutex>
#include <wchar.h>

#include "core/dispatcher.h"
#include "core/handle_registry.h"
#include "core/message_pump.h"
#include "core/thread_context.h"
#include "core/wnd_access.h"
#include "kvwin/remote.h"
#include "kvwin/styles.h"
#include "kvwin/window_api.h"

using kvwin::detail::HandleRegistry;
using kvwin::detail::ThreadContext;
using kvwin::detail::WindowRecord;

namespace {

// One finder serves the whole process. While none is set, FindWindow looks only at the registry.
std::mutex g_finderLock;
kvwin::WindowFinder g_finder;   // guarded by g_finderLock

}  // namespace

// A handle without a record leaves both results unset and gives FALSE. A local window counts only
// while its thread is alive. For a proxy the shared pointer is copied out, so that Exists() runs
// after WithRecord has returned and the object stays alive during the call.
BOOL IsWindow(HWND hwnd) {
    if (!hwnd) return FALSE;
    std::shared_ptr<kvwin::RemoteWindow> remote;
    bool local = false;
    HandleRegistry::Instance().WithRecord(hwnd, [&](const WindowRecord& record) {
        if (record.remote) {
            remote = record.remote;
        } else {
            local = record.thread->Alive();
        }
    });
    if (remote) return remote->Exists() ? TRUE : FALSE;
    return local ? TRUE : FALSE;
}

// Collects candidates from the registry, lets the finder change or extend that list, then picks
// the frontmost entry.
HWND FindWindow(const wchar_t* className, const wchar_t* windowName) {
    std::vector<kvwin::FoundWindow> found = HandleRegistry::Instance().FindTopLevel(className, windowName);
    kvwin::WindowFinder finder;
    {
        // The finder is copied so that it runs without the lock; a finder that itself calls
        // FindWindow or SetWindowFinder would otherwise deadlock.
        std::lock_guard<std::mutex> lock(g_finderLock);
        finder = g_finder;
    }
    if (finder) finder(className, windowName, found);
    if (found.empty()) return nullptr;
    // Topmost outranks any stamp, and the higher zStamp decides between equals: a topmost window
    // with stamp 2 beats a normal one with stamp 9. On a full tie the earlier entry wins.
    auto best = std::max_element(found.begin(), found.end(), [](const kvwin::FoundWindow& a, const kvwin::FoundWindow& b) {
        if (a.topmost != b.topmost) return !a.topmost;
        return a.zStamp < b.zStamp;
    });
    return best->hwnd;
}

// WS_CHILD is tested first, so a window with both styles reports its parent. One with neither
// style gives null even if it has an owner.
HWND GetParent(HWND hwnd) {
    HWND parent = nullptr;
    HandleRegistry::Instance().WithRecord(hwnd, [&](const WindowRecord& record) {
        if (record.style & WS_CHILD) {
            parent = record.parent;
        } else if (record.style & WS_POPUP) {
            parent = record.owner;
        }
    });
    return parent;
}

namespace kvwin::detail {

// Climbs while the record has WS_CHILD and a parent: for a button in a panel in a pop-up it
// returns the pop-up. A handle without a record ends the climb and is itself the result.
HWND TopLevelWindow(HWND hwnd) {
    for (HWND current = hwnd;;) {
        HWND parent = nullptr;
        if (!HandleRegistry::Instance().WithRecord(current, [&](const WindowRecord& record) {
                if (record.style & WS_CHILD) parent = record.parent;
            })) {
            return current;
        }
        if (!parent) return current;
        current = parent;
    }
}

}  // namespace kvwin::detail

// The count includes the terminator: "Button" with a count of 4 gives "But" and returns 3. An
// unknown handle leaves an empty string and returns 0.
int GetClassName(HWND hwnd, wchar_t* buffer, int count) {
    if (!buffer || count <= 0) return 0;
    int length = 0;
    HandleRegistry::Instance().WithRecord(hwnd, [&](const WindowRecord& record) {
        length = static_cast<int>(std::min<size_t>(record.className.size(), static_cast<size_t>(count - 1)));
        wmemcpy(buffer, record.className.data(), static_cast<size_t>(length));
    });
    buffer[length] = 0;
    return length;
}

// Works only for windows of the calling thread; a null handle or another thread's window gives 0.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs) {
    ThreadContext* context = ThreadContext::CurrentIfAny();
    if (!context || !context->FindWindowObject(hwnd)) return 0;
    context->EnsureDispatcher().SetWindowTimer(hwnd, id, elapseMs);
    return id;
}

// Does not create a dispatcher, because a thread without one has no window timers to stop.
BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    ThreadContext* context = ThreadContext::CurrentIfAny();
    if (!context || !context->DispatcherIfAny()) return FALSE;
    return context->DispatcherIfAny()->KillWindowTimer(hwnd, id) ? TRUE : FALSE;
}

namespace kvwin {

void SetMainWindow(HWND hwnd) { ThreadContext::Current().SetMainWindow(hwnd); }

HWND GetMainWindow() {
    ThreadContext* context = ThreadContext::CurrentIfAny();
    return context ? context->MainWindow() : nullptr;
}

// The record has no thread, so readers must test remote first, as IsWindow does. WS_POPUP without
// an owner makes GetParent return null and TopLevelWindow return the proxy itself.
HWND RegisterRemoteWindow(std::shared_ptr<RemoteWindow> remote, const wchar_t* className, const wchar_t* title) {
    if (!remote) return nullptr;
    auto record = std::make_shared<WindowRecord>();
    record->remote = std::move(remote);
    record->className = className ? className : L"";
    record->title = title ? title : L"";
    record->style = WS_POPUP;
    return HandleRegistry::Instance().Add(record);
}

// Handles of local windows are ignored here; they leave the registry through the destruction
// sequence.
void ForgetRemoteWindow(HWND proxy) {
    std::shared_ptr<WindowRecord> record = HandleRegistry::Instance().Find(proxy);
    if (record && record->remote) HandleRegistry::Instance().Remove(proxy);
}

// An empty finder switches the extra search off. A FindWindow call already running has its own
// copy and may still use the previous finder after this returns.
void SetWindowFinder(WindowFinder finder) {
    std::lock_guard<std::mutex> lock(g_finderLock);
    g_finder = std::move(finder);
}

}  // namespace kvwin
