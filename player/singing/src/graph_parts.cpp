/*
 * Creates filters, finds pins and collects a graph's control interfaces, so that callers can wire
 * filters by hand and then place the video window. Both pin lookups go through one scan that hands
 * back a referenced pin or null. The GraphSettings constructor also lives here and indexes the
 * settings objects by type name.
 */
#include "graph_parts.h"

#include "karvo/media/filter_graph.h"
#include "kvcom/co_create.h"
#include "singing/graph_settings.h"

namespace {

constexpr long kVideoWindowStyle = 0x46000000;   // WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN

// The index-th pin of the direction, among the unconnected ones only when freeOnly.
IPin* PinOf(IBaseFilter* filter, PIN_DIRECTION wanted, int index, bool freeOnly) {
    if (!filter) return nullptr;
    int count = 0;
    if (FAILED(filter->GetPinCount(&count))) return nullptr;
    for (int i = 0; i < count; ++i) {
        IPin* pin = nullptr;
        if (FAILED(filter->GetPin(i, &pin)) || !pin) continue;
        PIN_DIRECTION direction{};
        pin->QueryDirection(&direction);
        bool connected = false;
        if (freeOnly) {
            IPin* other = nullptr;
            // Only the result code matters here; the peer pin comes with its own reference, which
            // is given back at once.
            connected = pin->ConnectedTo(&other) == S_OK;
            kvcom::SafeRelease(other);
        }
        // The decrement runs only for a pin that passed both earlier tests, so index counts
        // matching pins alone. For pins in, out, out and index 1, the first output lowers it to 0
        // and the second is returned, still holding its reference for the caller.
        if (direction == wanted && !connected && index-- == 0) return pin;
        pin->Release();
    }
    return nullptr;
}

template <class Interface>
void Query(IUnknown* object, REFIID iid, Interface*& out) {
    // Set to null first, so a null object or a failed query leaves null. A pointer already stored
    // there is overwritten without a release, so callers release it beforehand.
    out = nullptr;
    if (object) object->QueryInterface(iid, reinterpret_cast<void**>(&out));
}

}  // namespace

// The map borrows raw pointers from the smart pointer members; replacing one of those would leave
// its entry dangling.
GraphSettings::GraphSettings() {
    map[CRenderSets::GetTypeName()] = render.get();
    map[CSubPicSets::GetTypeName()] = subPictures.get();
    map[CAudioSets::GetTypeName()] = audio.get();
    map[CFilterSets::GetTypeName()] = filters.get();
}

namespace singing {

IBaseFilter* CreateBuiltinFilter(REFCLSID clsid) {
    // Has to come before CoCreateInstance, which can only make classes that are registered.
    karvo::media::RegisterMediaClasses();
    IBaseFilter* filter = nullptr;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, reinterpret_cast<void**>(&filter))))
        return nullptr;
    return filter;
}

IPin* OutputPinAt(IBaseFilter* filter, int index) { return PinOf(filter, PINDIR_OUTPUT, index, false); }

IPin* FirstFreePin(IBaseFilter* filter, PIN_DIRECTION direction) { return PinOf(filter, direction, 0, true); }

void QueryGraphMembers(IGraphBuilder2* graph, IMediaControl*& control, IMediaEventEx*& events,
                       IBasicVideo*& basicVideo, IVideoWindow*& videoWindow, IVideoPresenter*& presenter) {
    Query(graph, IID_IMediaControl, control);
    Query(graph, IID_IMediaEventEx, events);
    Query(graph, IID_IBasicVideo, basicVideo);
    Query(graph, IID_IVideoWindow, videoWindow);
    presenter = nullptr;
    if (graph) graph->FindGraphInterface(IID_IVideoPresenter, reinterpret_cast<void**>(&presenter), TRUE);
}

void AttachVideoWindow(IVideoWindow* videoWindow, HWND owner, HWND drain) {
    // A graph without a video window is accepted and simply leaves nothing to place.
    if (!videoWindow) return;
    videoWindow->put_Owner(AsOaWindow(owner));
    videoWindow->put_WindowStyle(kVideoWindowStyle);
    videoWindow->put_MessageDrain(AsOaWindow(drain));
}

}  // namespace singing
