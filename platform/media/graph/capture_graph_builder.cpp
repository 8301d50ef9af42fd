/*
 * Finds pins by direction, category and media type, and renders a source's pin to a renderer,
 * through a compressor if one is given. SetFiltergraph must come before RenderStream, which picks
 * one output pin and leaves the connecting to the graph; FindPin works without a graph. Both judge
 * a pin with PinMatches. The graph's reference is kept until the builder is destroyed.
 */
#include "graph/capture_graph_builder.h"

#include "graph/pin_walk.h"

namespace karvo::media {

namespace {

// A null category or type sets no condition. The type test compares only the major type of the
// first type the pin offers, so a pin that lists the wanted type second does not match.
bool PinMatches(IPin* pin, PIN_DIRECTION direction, const GUID* category, const GUID* type, bool unconnected) {
    if (!HasDirection(pin, direction) || (unconnected && IsConnected(pin))) return false;
    if (category) {
        IPinCategory* pinCategory = nullptr;
        // A pin that cannot name its category is refused when one is asked for, not taken as
        // fitting.
        if (FAILED(pin->QueryInterface(IID_IPinCategory, reinterpret_cast<void**>(&pinCategory)))) return false;
        GUID actualCategory = GUID_NULL;
        HRESULT hr = pinCategory->GetCategory(&actualCategory);
        pinCategory->Release();
        if (FAILED(hr) || !(actualCategory == *category)) return false;
    }
    if (type) {
        MediaType first;
        if (pin->GetMediaType(0, &first) != S_OK || !(first.majortype == *type)) return false;
    }
    return true;
}

}  // namespace

CaptureGraphBuilder::CaptureGraphBuilder(IUnknown* outer, HRESULT* hr) : CUnknown(outer) {
    if (hr) *hr = S_OK;
}

CaptureGraphBuilder::~CaptureGraphBuilder() { kvcom::SafeRelease(m_graph); }

HRESULT CaptureGraphBuilder::NonDelegatingQueryInterface(REFIID iid, void** object) {
    if (iid == IID_ICaptureGraphBuilder2) return kvcom::GetInterface(static_cast<ICaptureGraphBuilder2*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

HRESULT CaptureGraphBuilder::SetFiltergraph(IGraphBuilder* graph) {
    if (!graph) return E_POINTER;
    if (m_graph) return E_UNEXPECTED;   // set once
    m_graph = graph;
    m_graph->AddRef();
    return S_OK;
}

HRESULT CaptureGraphBuilder::GetFiltergraph(IGraphBuilder** graph) {
    if (!graph) return E_POINTER;
    *graph = m_graph;
    if (!m_graph) return E_UNEXPECTED;
    m_graph->AddRef();
    return S_OK;
}

HRESULT CaptureGraphBuilder::FindPin(IUnknown* source, PIN_DIRECTION direction, const GUID* category, const GUID* type,
                                     BOOL unconnected, int index, IPin** pin) {
    if (!source || !pin) return E_POINTER;
    *pin = nullptr;
    IBaseFilter* filter = nullptr;
    if (FAILED(source->QueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&filter)))) return E_NOINTERFACE;
    int count = 0;
    filter->GetPinCount(&count);
    int found = 0;
    for (int i = 0; i < count && !*pin; ++i) {
        IPin* candidate = nullptr;
        if (filter->GetPin(i, &candidate) != S_OK) continue;
        // The count goes up only for pins that match, so index counts matches and not pins: with
        // index 1 the first match is released and the second is kept, along with the reference
        // from GetPin.
        if (PinMatches(candidate, direction, category, type, unconnected != FALSE) && found++ == index) {
            *pin = candidate;
        } else {
            candidate->Release();
        }
    }
    filter->Release();
    return *pin ? S_OK : MEDIA_E_NOT_FOUND;
}

HRESULT CaptureGraphBuilder::RenderStream(const GUID* category, const GUID* type, IUnknown* source,
                                          IBaseFilter* compressor, IBaseFilter* renderer) {
    if (!source) return E_POINTER;
    if (!m_graph) return E_UNEXPECTED;
    IPin* output = nullptr;
    // The source may be a pin or a filter. A pin must itself match and be unconnected; only a
    // filter is searched, for its first match.
    if (SUCCEEDED(source->QueryInterface(IID_IPin, reinterpret_cast<void**>(&output)))) {
        if (!PinMatches(output, PINDIR_OUTPUT, category, type, true)) {
            output->Release();
            return MEDIA_E_NOT_FOUND;
        }
    } else {
        HRESULT hr = FindPin(source, PINDIR_OUTPUT, category, type, TRUE, 0, &output);
        if (FAILED(hr)) return hr;
    }
    HRESULT hr = S_OK;
    if (compressor) {
        IPin* in = FirstPin(compressor, PINDIR_INPUT, true);
        hr = in ? m_graph->Connect(output, in) : MEDIA_E_NOT_FOUND;
        if (in) in->Release();
        output->Release();
        // The source's pin was released just above, so output can now hold the compressor's pin,
        // and the single release at the end fits either case. After a failed connection it is null
        // and that release is skipped.
        output = SUCCEEDED(hr) ? FirstPin(compressor, PINDIR_OUTPUT, true) : nullptr;
        if (SUCCEEDED(hr) && !output) hr = MEDIA_E_NOT_FOUND;
    }
    if (SUCCEEDED(hr)) {
        if (renderer) {
            IPin* in = FirstPin(renderer, PINDIR_INPUT, true);
            hr = in ? m_graph->Connect(output, in) : MEDIA_E_NOT_FOUND;
            if (in) in->Release();
        } else {
            hr = m_graph->Render(output);
        }
    }
    if (output) output->Release();
    return hr;
}

}  // namespace karvo::media
