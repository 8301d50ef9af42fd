/*
 * Keeps the filters of a graph, joins and parts their pins, and answers questions about its shape:
 * the order from the sinks upwards, the connected renderers, the source pins that can seek.
 * m_members holds one reference per filter, and AddFilter and RemoveFilter change it together with
 * the filter's graph and clock. They and the other methods that look up or connect filters take
 * m_graphLock, which is recursive. The const helpers read m_members without locking, so the lock
 * is their caller's concern. Events go straight to m_events.
 */
#include "graph/filter_graph.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

namespace karvo::media {

namespace {

// The filter a pin belongs to, with a reference.
IBaseFilter* FilterOf(IPin* pin) {
    // The reference that comes with pFilter is passed on as it is, so whoever gets a filter from
    // here must release it.
    PIN_INFO info{};
    if (FAILED(pin->QueryPinInfo(&info))) return nullptr;
    return info.pFilter;
}

// Calls visit with each pin of filter (no reference kept).
void ForEachPin(IBaseFilter* filter, const std::function<void(IPin*, PIN_DIRECTION)>& visit) {
    // The count is read once, before the walk; an index that GetPin then refuses is skipped and
    // the rest are still visited.
    int count = 0;
    filter->GetPinCount(&count);
    for (int i = 0; i < count; ++i) {
        IPin* pin = nullptr;
        if (filter->GetPin(i, &pin) != S_OK || !pin) continue;
        PIN_DIRECTION direction;
        pin->QueryDirection(&direction);
        visit(pin, direction);
        pin->Release();
    }
}

void DisconnectAll(IBaseFilter* filter) {
    ForEachPin(filter, [](IPin* pin, PIN_DIRECTION) {
        // The other end has to be fetched first, since it can no longer be found once this pin is
        // disconnected. Both ends are told, because Disconnect on a pin clears that pin's side
        // only.
        IPin* other = nullptr;
        if (SUCCEEDED(pin->ConnectedTo(&other)) && other) {
            other->Disconnect();
            other->Release();
        }
        pin->Disconnect();
    });
}

}  // namespace

FilterGraph::FilterGraph(IUnknown* outer, HRESULT* hr) : CUnknown(outer), m_clock(SystemClock::Create()) {
    if (hr) *hr = S_OK;
}

FilterGraph::~FilterGraph() {
    // The order matters. Filters stop before their connections are cut, and all connections are
    // cut before any filter is released, so no pin is left pointing at a filter that is gone. The
    // clock goes last, after each filter was told to drop it.
    StopFilters();
    for (Member& member : m_members) DisconnectAll(member.filter);
    for (Member& member : m_members) {
        member.filter->JoinFilterGraph(nullptr, nullptr);
        member.filter->SetSyncSource(nullptr);
        member.filter->Release();
    }
    m_clock->Release();
}

HRESULT FilterGraph::NonDelegatingQueryInterface(REFIID iid, void** object) {
    if (iid == IID_IFilterGraph || iid == IID_IGraphBuilder) return kvcom::GetInterface(static_cast<IGraphBuilder*>(this), object);
    if (iid == IID_IMediaControl) return kvcom::GetInterface(static_cast<IMediaControl*>(this), object);
    if (iid == IID_IMediaEvent || iid == IID_IMediaEventEx) return kvcom::GetInterface(static_cast<IMediaEventEx*>(this), object);
    if (iid == IID_IMediaSeeking) return kvcom::GetInterface(static_cast<IMediaSeeking*>(this), object);
    if (iid == IID_IMediaEventSink) return kvcom::GetInterface(static_cast<IMediaEventSink*>(this), object);
    if (iid == IID_IVideoWindow || iid == IID_IBasicVideo) {
        // Only a graph with a renderer has a video window, so a graph that rendered
        // nothing says so at once.
        auto* found = static_cast<IUnknown*>(FirstFilterWith(iid));
        if (!found) {
            if (object) *object = nullptr;
            return E_NOINTERFACE;
        }
        // The filter only proves that a renderer is there. Its reference is dropped, and the
        // interface handed out below is the graph's own.
        found->Release();
        if (iid == IID_IVideoWindow) return kvcom::GetInterface(static_cast<IVideoWindow*>(this), object);
        return kvcom::GetInterface(static_cast<IBasicVideo*>(this), object);
    }
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

int FilterGraph::IndexOf(IBaseFilter* filter) const {
    for (size_t i = 0; i < m_members.size(); ++i) {
        if (m_members[i].filter == filter) return static_cast<int>(i);
    }
    return -1;
}

std::wstring FilterGraph::UniqueName(const wchar_t* wanted) const {
    std::wstring base = wanted && *wanted ? wanted : L"Filter";
    // Keeps six places free: five for a suffix of a blank and four digits, and one for the
    // terminating zero. If "Camera" is taken, the first name tried is "Camera 0001".
    if (base.size() > MAX_FILTER_NAME - 6) base.resize(MAX_FILTER_NAME - 6);
    auto taken = [this](const std::wstring& name) {
        return std::any_of(m_members.begin(), m_members.end(), [&](const Member& m) { return m.name == name; });
    };
    if (!taken(base)) return base;
    for (int n = 1; n < 10000; ++n) {
        wchar_t suffix[8];
        std::swprintf(suffix, 8, L" %04d", n);
        if (!taken(base + suffix)) return base + suffix;
    }
    return base + L" ????";
}

bool FilterGraph::InGraph(IPin* pin) const {
    IBaseFilter* filter = FilterOf(pin);
    if (!filter) return false;
    bool found = IndexOf(filter) >= 0;
    filter->Release();
    return found;
}

HRESULT FilterGraph::AddFilter(IBaseFilter* filter, const wchar_t* name) {
    if (!filter) return E_POINTER;
    std::lock_guard<std::recursive_mutex> lock(m_graphLock);
    // A second entry for the same filter would outlive RemoveFilter, which erases only the first
    // one it finds.
    if (IndexOf(filter) >= 0) return E_INVALIDARG;
    std::wstring unique = UniqueName(name);
    // The filter may refuse to join, so this comes before the clock, the reference and the entry;
    // a refusal leaves the member list unchanged.
    HRESULT hr = filter->JoinFilterGraph(this, unique.c_str());
    if (FAILED(hr)) return hr;
    filter->SetSyncSource(m_clock);
    filter->AddRef();
    m_members.push_back({filter, unique});
    return S_OK;
}

HRESULT FilterGraph::RemoveFilter(IBaseFilter* filter) {
    if (!filter) return E_POINTER;
    std::lock_guard<std::recursive_mutex> lock(m_graphLock);
    int index = IndexOf(filter);
    if (index < 0) return MEDIA_E_NOT_IN_GRAPH;
    // The filter is stopped before its pins are parted, and the graph's reference is released last
    // because the steps in between still call the filter. That release may destroy it if nobody
    // else holds it.
    filter->Stop();
    DisconnectAll(filter);
    filter->JoinFilterGraph(nullptr, nullptr);
    filter->SetSyncSource(nullptr);
    m_members.erase(m_members.begin() + index);
    filter->Release();
    return S_OK;
}

HRESULT FilterGraph::FindFilterByName(const wchar_t* name, IBaseFilter** filter) {
    if (!name || !filter) return E_POINTER;
    std::lock_guard<std::recursive_mutex> lock(m_graphLock);
    *filter = nullptr;
    for (const Member& member : m_members) {
        // Compares with the name the graph settled on, so a filter added under a name already in
        // use is found only by its numbered name.
        if (member.name == name) {
            *filter = member.filter;
            member.filter->AddRef();
            return S_OK;
        }
    }
    return MEDIA_E_NOT_FOUND;
}

HRESULT FilterGraph::ConnectDirect(IPin* output, IPin* input, const MediaType* type) {
    if (!output || !input) return E_POINTER;
    std::lock_guard<std::recursive_mutex> lock(m_graphLock);
    if (!InGraph(output) || !InGraph(input)) return MEDIA_E_NOT_IN_GRAPH;
    PIN_DIRECTION out, in;
    output->QueryDirection(&out);
    input->QueryDirection(&in);
    // Pins given in the wrong order are refused, not swapped. Connect must be called on the output
    // pin, with the input pin as its argument.
    if (out != PINDIR_OUTPUT || in != PINDIR_INPUT) return MEDIA_E_INVALID_DIRECTION;
    return output->Connect(input, type);
}

HRESULT FilterGraph::Disconnect(IPin* pin) {
    if (!pin) return E_POINTER;
    std::lock_guard<std::recursive_mutex> lock(m_graphLock);
    // Acts on this pin alone, unlike DisconnectAll; the caller has to disconnect the other end as
    // well.
    return pin->Disconnect();
}

HRESULT FilterGraph::GetFilterCount(int* count) {
    if (!count) return E_POINTER;
    std::lock_guard<std::recursive_mutex> lock(m_graphLock);
    *count = static_cast<int>(m_members.size());
    return S_OK;
}

HRESULT FilterGraph::GetFilter(int index, IBaseFilter** filter) {
    if (!filter) return E_POINTER;
    std::lock_guard<std::recursive_mutex> lock(m_graphLock);
    *filter = nullptr;
    // An index out of range yields a success code, so a caller that walks the members must compare
    // with S_OK or test for null.
    if (index < 0 || index >= static_cast<int>(m_members.size())) return MEDIA_S_NO_MORE_ITEMS;
    *filter = m_members[static_cast<size_t>(index)].filter;
    (*filter)->AddRef();
    return S_OK;
}

// Orders the members so that each comes after the filters it feeds. For a source, a converter and
// a renderer in a row the depths are 2, 1 and 0, and the renderer comes first. The pointers carry
// no reference and hold only as long as the filters stay members.
std::vector<IBaseFilter*> FilterGraph::DownstreamFirst() const {
    // Depth: the longest chain of connections below a filter (a sink has 0).
    std::map<IBaseFilter*, int> depth;
    // Finished depths are looked up again, so a filter reached through two branches need not be
    // measured twice. The guard ends the descent after 64 levels, which keeps a loop of
    // connections from recursing forever.
    std::function<int(IBaseFilter*, int)> measure = [&](IBaseFilter* filter, int guard) -> int {
        auto known = depth.find(filter);
        if (known != depth.end()) return known->second;
        int deepest = 0;
        if (guard < 64) {
            ForEachPin(filter, [&](IPin* pin, PIN_DIRECTION direction) {
                IPin* other = nullptr;
                if (direction != PINDIR_OUTPUT || FAILED(pin->ConnectedTo(&other)) || !other) return;
                if (IBaseFilter* below = FilterOf(other)) {
                    // The longest branch decides: a tee that feeds one renderer directly and
                    // another through a converter gets 1 from the first and 2 from the second, so
                    // its depth is 2.
                    deepest = std::max(deepest, measure(below, guard + 1) + 1);
                    below->Release();
                }
                other->Release();
            });
        }
        depth[filter] = deepest;
        return deepest;
    };
    std::vector<IBaseFilter*> order;
    for (const Member& member : m_members) {
        measure(member.filter, 0);
        order.push_back(member.filter);
    }
    // The sort is stable, so filters of equal depth keep the order in which they were added.
    std::stable_sort(order.begin(), order.end(), [&](IBaseFilter* a, IBaseFilter* b) { return depth[a] < depth[b]; });
    return order;
}

// Counts renderers with a connected input, each once however many inputs are connected. One
// without a connection is left out, as no stream can reach it.
int FilterGraph::CountingSinks() const {
    int sinks = 0;
    for (const Member& member : m_members) {
        if ((member.filter->GetMiscFlags() & AM_FILTER_MISC_FLAGS_IS_RENDERER) == 0) continue;
        bool connected = false;
        ForEachPin(member.filter, [&](IPin* pin, PIN_DIRECTION direction) {
            IPin* other = nullptr;
            if (direction == PINDIR_INPUT && SUCCEEDED(pin->ConnectedTo(&other)) && other) {
                connected = true;
                other->Release();
            }
        });
        if (connected) ++sinks;
    }
    return sinks;
}

// Looks at the flags alone, so unlike in CountingSinks an unconnected filter counts too.
bool FilterGraph::HasClockedSink() const {
    return std::any_of(m_members.begin(), m_members.end(), [](const Member& m) {
        return (m.filter->GetMiscFlags() & AM_FILTER_MISC_FLAGS_IS_CLOCKED) != 0;
    });
}

// Takes a filter without input pins for a source and collects the seeking interface of its
// connected pins. Each entry keeps the reference from QueryInterface, so the caller must release
// them all.
std::vector<IMediaSeeking*> FilterGraph::SourceSeekings() const {
    std::vector<IMediaSeeking*> seekings;
    for (const Member& member : m_members) {
        bool hasInput = false;
        ForEachPin(member.filter, [&](IPin*, PIN_DIRECTION direction) { hasInput |= direction == PINDIR_INPUT; });
        if (hasInput) continue;
        ForEachPin(member.filter, [&](IPin* pin, PIN_DIRECTION) {
            IPin* other = nullptr;
            if (FAILED(pin->ConnectedTo(&other)) || !other) return;   // unconnected pins do not stream
            other->Release();
            IMediaSeeking* seeking = nullptr;
            if (SUCCEEDED(pin->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking)))) {
                seekings.push_back(seeking);
            }
        });
    }
    return seekings;
}

HRESULT FilterGraph::Notify(long code, LONG_PTR param1, LONG_PTR param2) {
    // The graph lock is not taken here, so a filter can report an event from its own thread while
    // another thread holds that lock.
    m_events.Notify(code, param1, param2);
    return S_OK;
}

HRESULT FilterGraph::GetEvent(long* code, LONG_PTR* param1, LONG_PTR* param2, long timeoutMs) {
    return m_events.GetEvent(code, param1, param2, timeoutMs);
}

HRESULT FilterGraph::WaitForCompletion(long timeoutMs, long* code) {
    // This can block for the whole timeout; holding m_graphLock meanwhile would shut other threads
    // out of the graph.
    return m_events.WaitForCompletion(timeoutMs, code);
}

HRESULT FilterGraph::SetNotifyWindow(OAHWND window, long message, LONG_PTR instance) {
    m_events.SetNotifyWindow(window, message, instance);
    return S_OK;
}

}  // namespace karvo::media
