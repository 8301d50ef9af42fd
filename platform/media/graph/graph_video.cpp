// The graph's video window: every call goes to the first filter with a video window
// (the renderer Render made), outside the graph's lock, as a renderer makes and destroys
// widgets on the caller's thread.
#include "graph/filter_graph.h"

namespace karvo::media {

// Asks the members in list order and returns the first interface found, with the reference
// QueryInterface added, which the caller must release. That reference keeps the object alive once
// the lock is gone. Null when no member has the interface.
void* FilterGraph::FirstFilterWith(REFIID iid) const {
    std::lock_guard<std::recursive_mutex> lock(m_graphLock);
    for (const Member& member : m_members) {
        void* found = nullptr;
        // The pointer is tested as well as the result, so a filter that reports success with null
        // is passed over.
        if (SUCCEEDED(member.filter->QueryInterface(iid, &found)) && found) return found;
    }
    return nullptr;
}

// Interface and iid must name the same interface, as nothing checks the cast from void*.
// FirstFilterWith has let go of its lock by the time call runs, and the reference it returned is
// what keeps the target valid until the Release below. The result of call comes back unchanged;
// with no target it is E_NOINTERFACE and the caller's out parameters are left untouched.
template <class Interface, class Call>
HRESULT FilterGraph::ForwardTo(REFIID iid, Call call) {
    auto* target = static_cast<Interface*>(FirstFilterWith(iid));
    if (!target) return E_NOINTERFACE;
    HRESULT hr = call(target);
    target->Release();
    return hr;
}

// The lambda captures the method's arguments by reference, which holds because ForwardTo runs it
// before returning. For example, put_Owner(owner) becomes w->put_Owner(owner) on the filter found.
#define KARVO_FORWARD_WINDOW(call) ForwardTo<IVideoWindow>(IID_IVideoWindow, [&](IVideoWindow* w) { return w->call; })
#define KARVO_FORWARD_VIDEO(call) ForwardTo<IBasicVideo>(IID_IBasicVideo, [&](IBasicVideo* v) { return v->call; })

HRESULT FilterGraph::put_Owner(OAHWND owner) { return KARVO_FORWARD_WINDOW(put_Owner(owner)); }
HRESULT FilterGraph::get_Owner(OAHWND* owner) { return KARVO_FORWARD_WINDOW(get_Owner(owner)); }
HRESULT FilterGraph::put_WindowStyle(long style) { return KARVO_FORWARD_WINDOW(put_WindowStyle(style)); }
HRESULT FilterGraph::get_WindowStyle(long* style) { return KARVO_FORWARD_WINDOW(get_WindowStyle(style)); }
HRESULT FilterGraph::put_MessageDrain(OAHWND drain) { return KARVO_FORWARD_WINDOW(put_MessageDrain(drain)); }
HRESULT FilterGraph::get_MessageDrain(OAHWND* drain) { return KARVO_FORWARD_WINDOW(get_MessageDrain(drain)); }
HRESULT FilterGraph::put_Visible(long visible) { return KARVO_FORWARD_WINDOW(put_Visible(visible)); }
HRESULT FilterGraph::get_Visible(long* visible) { return KARVO_FORWARD_WINDOW(get_Visible(visible)); }
HRESULT FilterGraph::SetWindowPosition(long left, long top, long width, long height) {
    return KARVO_FORWARD_WINDOW(SetWindowPosition(left, top, width, height));
}
HRESULT FilterGraph::GetWindowPosition(long* left, long* top, long* width, long* height) {
    return KARVO_FORWARD_WINDOW(GetWindowPosition(left, top, width, height));
}

// The calls from here on search by IBasicVideo, not IVideoWindow, and each call searches anew. If
// an earlier member offers just one of the two interfaces, the window and video calls reach
// different filters.
HRESULT FilterGraph::get_AvgTimePerFrame(REFERENCE_TIME* frameDuration) {
    return KARVO_FORWARD_VIDEO(get_AvgTimePerFrame(frameDuration));
}
HRESULT FilterGraph::get_VideoWidth(long* width) { return KARVO_FORWARD_VIDEO(get_VideoWidth(width)); }
HRESULT FilterGraph::get_VideoHeight(long* height) { return KARVO_FORWARD_VIDEO(get_VideoHeight(height)); }
HRESULT FilterGraph::SetSourcePosition(long left, long top, long width, long height) {
    return KARVO_FORWARD_VIDEO(SetSourcePosition(left, top, width, height));
}
HRESULT FilterGraph::GetSourcePosition(long* left, long* top, long* width, long* height) {
    return KARVO_FORWARD_VIDEO(GetSourcePosition(left, top, width, height));
}
HRESULT FilterGraph::SetDefaultSourcePosition() { return KARVO_FORWARD_VIDEO(SetDefaultSourcePosition()); }
HRESULT FilterGraph::SetDestinationPosition(long left, long top, long width, long height) {
    return KARVO_FORWARD_VIDEO(SetDestinationPosition(left, top, width, height));
}
HRESULT FilterGraph::GetDestinationPosition(long* left, long* top, long* width, long* height) {
    return KARVO_FORWARD_VIDEO(GetDestinationPosition(left, top, width, height));
}
HRESULT FilterGraph::SetDefaultDestinationPosition() { return KARVO_FORWARD_VIDEO(SetDefaultDestinationPosition()); }
HRESULT FilterGraph::GetVideoSize(long* width, long* height) { return KARVO_FORWARD_VIDEO(GetVideoSize(width, height)); }

#undef KARVO_FORWARD_WINDOW
#undef KARVO_FORWARD_VIDEO

}  // namespace karvo::media
