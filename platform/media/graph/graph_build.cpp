// Building a graph: connecting pins (through a colour converter when the types do not
// meet), rendering video pins, and sources for files.
#include "graph/builtin_filters.h"
#include "graph/filter_graph.h"
#include "graph/graph_hooks.h"
#include "graph/pin_walk.h"

namespace karvo::media {

namespace {

// A pin that offers both kinds of type, or none at all, does not count as audio: a single video
// type among those listed is enough to keep it renderable. At most 16 types are asked for, which
// bounds the loop if a pin never ends its list.
bool IsAudioPin(IPin* pin) {
    bool sawVideo = false;
    bool sawAudio = false;
    for (int i = 0; i < 16; ++i) {
        MediaType type;
        if (pin->GetMediaType(i, &type) != S_OK) break;
        sawVideo |= type.IsVideo();
        sawAudio |= type.IsAudio();
    }
    return sawAudio && !sawVideo;
}

}  // namespace

// Tries the two pins directly first and puts a converter between them only when that fails for a
// reason a converter could cure.
HRESULT FilterGraph::Connect(IPin* output, IPin* input) {
    if (!output || !input) return E_POINTER;
    std::lock_guard<std::recursive_mutex> lock(m_graphLock);
    HRESULT hr = ConnectDirect(output, input, nullptr);
    // These three errors concern the pins themselves, not their types, so a converter would not
    // help and the caller gets the exact code. Other failures go on to the converter, and if that
    // fails too they become MEDIA_E_CANNOT_CONNECT.
    if (SUCCEEDED(hr) || hr == MEDIA_E_NOT_IN_GRAPH || hr == MEDIA_E_INVALID_DIRECTION || hr == MEDIA_E_ALREADY_CONNECTED) {
        return hr;
    }
    return SUCCEEDED(ConnectThroughConverter(output, input)) ? S_OK : MEDIA_E_CANNOT_CONNECT;
}

// Called with m_graphLock held. It leaves either output -> converter -> input joined up, or no
// converter in the graph.
HRESULT FilterGraph::ConnectThroughConverter(IPin* output, IPin* input) {
    IBaseFilter* converter = CreateColourConverter();
    if (!converter) return E_OUTOFMEMORY;
    HRESULT hr = AddFilter(converter, L"Colour Space Converter");
    IPin* in = SUCCEEDED(hr) ? FirstPin(converter, PINDIR_INPUT) : nullptr;
    IPin* out = SUCCEEDED(hr) ? FirstPin(converter, PINDIR_OUTPUT) : nullptr;
    if (in && out) {
        // The pins are connected directly rather than through FilterGraph::Connect, so a type
        // mismatch here cannot bring in a second converter and recurse.
        hr = output->Connect(in, nullptr);
        if (SUCCEEDED(hr)) hr = out->Connect(input, nullptr);
    } else if (SUCCEEDED(hr)) {
        hr = E_UNEXPECTED;
    }
    if (in) in->Release();
    if (out) out->Release();
    if (FAILED(hr)) RemoveFilter(converter);   // disconnects what did connect
    // Drops the reference from creation. After success the graph's own reference keeps the
    // converter alive.
    converter->Release();
    return hr;
}

// Creates a renderer and joins it to upstream with Connect, so a colour converter may be added on
// the way. When the connection fails the renderer is taken out again, so a failed attempt leaves
// no stray window filter behind.
HRESULT FilterGraph::AddRenderer(IPin* upstream) {
    IBaseFilter* renderer = nullptr;
    HRESULT hr = MakeVideoRenderer(&renderer);
    // A hook that reports success but hands back no renderer is treated as E_FAIL.
    if (FAILED(hr) || !renderer) return FAILED(hr) ? hr : E_FAIL;
    hr = AddFilter(renderer, L"Video Renderer");
    if (SUCCEEDED(hr)) {
        IPin* in = FirstPin(renderer, PINDIR_INPUT);
        hr = in ? Connect(upstream, in) : E_UNEXPECTED;
        if (in) in->Release();
        if (FAILED(hr)) RemoveFilter(renderer);
    }
    renderer->Release();
    return hr;
}

HRESULT FilterGraph::RenderThroughExistingConverter(IPin* output) {
    // A converter the caller added and left unconnected is used before a new one.
    std::vector<IBaseFilter*> converters;
    // The candidates are copied out with references first, because trying one adds and removes
    // filters, which changes m_members and would invalidate a loop over it.
    for (const Member& member : m_members) {
        CLSID clsid;
        if (FAILED(member.filter->GetClassID(&clsid)) || !(clsid == CLSID_Colour)) continue;
        member.filter->AddRef();
        converters.push_back(member.filter);
    }
    HRESULT result = MEDIA_E_CANNOT_RENDER;
    for (IBaseFilter* converter : converters) {
        // Once one converter has worked the loop goes on only to release the others.
        if (FAILED(result)) result = RenderThroughConverter(output, converter);
        converter->Release();
    }
    return result;
}

// Uses a converter only if both its pins are free. On failure it undoes the link it made but
// leaves the converter in the graph, since it was there before the call.
HRESULT FilterGraph::RenderThroughConverter(IPin* output, IBaseFilter* converter) {
    IPin* in = FirstPin(converter, PINDIR_INPUT);
    IPin* out = FirstPin(converter, PINDIR_OUTPUT);
    HRESULT hr = MEDIA_E_CANNOT_RENDER;
    if (in && out && !IsConnected(in) && !IsConnected(out) && SUCCEEDED(output->Connect(in, nullptr))) {
        hr = AddRenderer(out);
        if (FAILED(hr)) {
            // Each end is told to disconnect, so that neither pin goes on holding the other.
            output->Disconnect();
            in->Disconnect();
        }
    }
    if (in) in->Release();
    if (out) out->Release();
    return hr;
}

HRESULT FilterGraph::Render(IPin* output) {
    if (!output) return E_POINTER;
    std::lock_guard<std::recursive_mutex> lock(m_graphLock);
    PIN_DIRECTION direction;
    output->QueryDirection(&direction);
    if (direction != PINDIR_OUTPUT) return MEDIA_E_INVALID_DIRECTION;
    if (!InGraph(output)) return MEDIA_E_NOT_IN_GRAPH;
    if (IsConnected(output)) return MEDIA_E_ALREADY_CONNECTED;
    // All sound comes from the singing engine: audio pins stay silent.
    if (IsAudioPin(output)) return MEDIA_E_CANNOT_RENDER;
    // The detailed reason for a failure is not passed on: both routes end in
    // MEDIA_E_CANNOT_RENDER.
    if (SUCCEEDED(RenderThroughExistingConverter(output))) return S_OK;
    return SUCCEEDED(AddRenderer(output)) ? S_OK : MEDIA_E_CANNOT_RENDER;
}

HRESULT FilterGraph::AddSourceFilter(const wchar_t* file, const wchar_t* name, IBaseFilter** filter) {
    if (!file || !filter) return E_POINTER;
    *filter = nullptr;
    std::lock_guard<std::recursive_mutex> lock(m_graphLock);
    IBaseFilter* source = nullptr;
    HRESULT hr = OpenFileSource(file, &source);
    if (FAILED(hr)) return hr;
    // Without a name the file string itself serves as the filter's name. On success the reference
    // from OpenFileSource passes to the caller, next to the one the graph holds.
    hr = AddFilter(source, name ? name : file);
    if (FAILED(hr)) {
        source->Release();
        return hr;
    }
    *filter = source;
    return S_OK;
}

// The lock is held throughout, so other threads calling the graph wait until the whole file is
// built. A null file is turned down by AddSourceFilter with E_POINTER.
HRESULT FilterGraph::RenderFile(const wchar_t* file, const wchar_t*) {
    std::lock_guard<std::recursive_mutex> lock(m_graphLock);
    IBaseFilter* source = nullptr;
    HRESULT hr = AddSourceFilter(file, file, &source);
    if (FAILED(hr)) return hr;
    int pins = 0;
    int rendered = 0;
    int count = 0;
    source->GetPinCount(&count);
    for (int i = 0; i < count; ++i) {
        IPin* pin = nullptr;
        if (source->GetPin(i, &pin) != S_OK) continue;
        PIN_DIRECTION direction;
        pin->QueryDirection(&direction);
        if (direction == PINDIR_OUTPUT) {
            ++pins;
            if (SUCCEEDED(Render(pin))) ++rendered;
        }
        pin->Release();
    }
    source->Release();
    // With one video and one audio output, pins is 2 and rendered is 1, giving
    // MEDIA_S_PARTIAL_RENDER. An audio-only file, or a source without outputs, has rendered 0 and
    // fails here.
    if (rendered == 0) return MEDIA_E_CANNOT_RENDER;
    return rendered == pins ? S_OK : MEDIA_S_PARTIAL_RENDER;
}

}  // namespace karvo::media
