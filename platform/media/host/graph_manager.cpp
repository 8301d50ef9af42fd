// The graph managers: a filter graph aggregated under the manager, whose own operations
// build on the graph's.
#include "graph/filter_graph.h"
#include "karvo/media/graph_host.h"

using karvo::media::FilterGraph;
using karvo::media::MediaType;

CFGManager::CFGManager(const wchar_t* name, IUnknown* outer) : CUnknown(outer), m_name(name ? name : L"") {
    // The graph answers for the manager's other interfaces and counts their references
    // on the manager; the manager holds the graph's own count.
    m_graph = new FilterGraph(GetOwner(), nullptr);
    // Has to be the non-delegating count: a plain AddRef on the graph would go to the owner, and
    // the manager would then hold a reference on itself.
    m_graph->NonDelegatingAddRef();
}

// Gives back the count taken in the constructor, again without going through the owner.
CFGManager::~CFGManager() { m_graph->NonDelegatingRelease(); }

HRESULT CFGManager::NonDelegatingQueryInterface(REFIID iid, void** object) {
    // The manager answers for these itself, so that Render and RenderFile called through them pass
    // its own versions and reach RenderersAdded.
    if (iid == IID_IGraphBuilder2 || iid == IID_IGraphBuilder || iid == IID_IFilterGraph) {
        return kvcom::GetInterface(static_cast<IGraphBuilder2*>(this), object);
    }
    // IUnknown must come from the manager as well, since COM identity requires one IUnknown for
    // the whole aggregate.
    if (iid == IID_IUnknown) return CUnknown::NonDelegatingQueryInterface(iid, object);
    // The graph's delegating QueryInterface would ask the owner again and never end, so its
    // non-delegating one is called.
    return m_graph->NonDelegatingQueryInterface(iid, object);
}

HRESULT CFGManager::AddFilter(IBaseFilter* filter, const wchar_t* name) { return m_graph->AddFilter(filter, name); }
HRESULT CFGManager::RemoveFilter(IBaseFilter* filter) { return m_graph->RemoveFilter(filter); }
HRESULT CFGManager::FindFilterByName(const wchar_t* name, IBaseFilter** filter) { return m_graph->FindFilterByName(name, filter); }
HRESULT CFGManager::ConnectDirect(IPin* output, IPin* input, const MediaType* type) {
    return m_graph->ConnectDirect(output, input, type);
}
HRESULT CFGManager::Disconnect(IPin* pin) { return m_graph->Disconnect(pin); }
HRESULT CFGManager::GetFilterCount(int* count) { return m_graph->GetFilterCount(count); }
HRESULT CFGManager::GetFilter(int index, IBaseFilter** filter) { return m_graph->GetFilter(index, filter); }
HRESULT CFGManager::Connect(IPin* output, IPin* input) { return m_graph->Connect(output, input); }
HRESULT CFGManager::AddSourceFilter(const wchar_t* file, const wchar_t* name, IBaseFilter** filter) {
    return m_graph->AddSourceFilter(file, name, filter);
}

HRESULT CFGManager::Render(IPin* output) {
    HRESULT hr = m_graph->Render(output);
    // SUCCEEDED also lets through success codes other than S_OK, so renderers from a partly
    // successful render are given their window too.
    if (SUCCEEDED(hr)) RenderersAdded();
    return hr;
}

HRESULT CFGManager::RenderFile(const wchar_t* file, const wchar_t* playList) {
    HRESULT hr = m_graph->RenderFile(file, playList);
    if (SUCCEEDED(hr)) RenderersAdded();
    return hr;
}

CFGManagerPlayer::CFGManagerPlayer(const wchar_t* name, IUnknown* outer, SetsMap&, OAHWND window)
    : CFGManagerCustom(name, outer), m_window(window) {}

// Runs after each successful Render or RenderFile and goes through all filters in the graph, not
// just the new ones. Without a window the renderers are left as they are.
void CFGManagerPlayer::RenderersAdded() {
    if (m_window == 0) return;
    // Renderers not yet shown anywhere show in the manager's window; a caller that puts
    // them elsewhere afterwards still can.
    int count = 0;
    GetFilterCount(&count);
    for (int i = 0; i < count; ++i) {
        IBaseFilter* filter = nullptr;
        if (GetFilter(i, &filter) != S_OK) continue;
        IVideoWindow* window = nullptr;
        if (SUCCEEDED(filter->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&window)))) {
            OAHWND owner = 0;
            // Only a renderer whose owner reads as 0 is changed, so a second render does not pull
            // back one that the caller has placed in another window. If get_Owner fails, the
            // renderer is left alone.
            if (SUCCEEDED(window->get_Owner(&owner)) && owner == 0) window->put_Owner(m_window);
            window->Release();
        }
        filter->Release();
    }
}
