#include "core/deferred_delete.h"

#include <algorithm>
#include <vector>

#include "core/thread_context.h"
#include "core/wnd_access.h"

namespace kvwin::detail {

namespace {

bool AnyBusy(const std::vector<const Wnd*>& busy, const std::vector<const Wnd*>& watched) {
    return std::any_of(watched.begin(), watched.end(), [&](const Wnd* object) {
        return std::find(busy.begin(), busy.end(), object) != busy.end();
    });
}

// One at a time, from the start again after each: a destructor may run handlers that
// change both lists.
void DeleteWhatIsFree(ThreadContext& context) {
    for (;;) {
        auto& deferred = context.DeferredDeletions();
        auto ready = std::find_if(deferred.begin(), deferred.end(), [&](const ThreadContext::DeferredDeletion& entry) {
            return !AnyBusy(context.BusyObjects(), entry.watched);
        });
        if (ready == deferred.end()) return;
        Wnd* object = ready->object;
        deferred.erase(ready);
        delete object;
    }
}

void CollectObjects(ThreadContext& context, Wnd& wnd, std::vector<const Wnd*>& objects) {
    objects.push_back(&wnd);
    for (HWND child : WndAccess::Children(wnd)) {
        if (Wnd* childWnd = context.FindWindowObject(child)) CollectObjects(context, *childWnd, objects);
    }
}

}  // namespace

BusyScope::BusyScope(ThreadContext& context, const Wnd* wnd) : m_context(context) { context.BusyObjects().push_back(wnd); }

BusyScope::~BusyScope() {
    m_context.BusyObjects().pop_back();
    if (!m_context.DeferredDeletions().empty()) DeleteWhatIsFree(m_context);
}

}  // namespace kvwin::detail

namespace kvwin {

void DestroyAndDelete(Wnd* wnd) {
    if (wnd == nullptr) return;
    detail::ThreadContext& context = detail::ThreadContext::Current();
    std::vector<const Wnd*> watched;
    // The children's objects are found while they still have windows; only their
    // addresses are kept, to be compared with the busy marks.
    detail::CollectObjects(context, *wnd, watched);
    wnd->DestroyWindow();
    if (!detail::AnyBusy(context.BusyObjects(), watched)) {
        delete wnd;
        return;
    }
    context.DeferredDeletions().push_back({wnd, std::move(watched)});
}

}  // namespace kvwin
