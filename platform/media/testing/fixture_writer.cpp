/*
 * Produces a test file by running a real filter graph: a synthetic source feeds the ASF writer
 * until the graph reports completion. The writer gets its profile and file name first, since its
 * input pins follow from the profile; then the filters are added, connected and run. Interfaces
 * are handed to one holder as they are obtained, so each return path releases them.
 */
#include "karvo/media/testing/fixture_writer.h"

#include "karvo/media/filter_graph.h"
#include "karvo/media/wm_profile.h"
#include "karvo/text_codec.h"

namespace karvo::media::testing {

std::vector<WmStreamInfo> DefaultFixtureProfile(const SyntheticOptions& source) {
    std::vector<WmStreamInfo> streams;
    // Audio comes first, so with both present it is stream 0 of the profile and video is stream 1.
    if (source.audio) streams.push_back(MakeAudioStream(source.sampleRate, source.channels));
    if (source.video) streams.push_back(MakeVideoStream(source.width, source.height, source.frameDuration));
    return streams;
}

namespace {

// Releases every interface it was given when it goes.
struct Held {
    std::vector<IUnknown*> items;
    template <class T>
    T* Keep(T* item) {
        // Takes over the caller's reference without adding one; null is ignored, so results can be
        // passed in unchecked.
        if (item) items.push_back(item);
        return item;
    }
    ~Held() {
        // Newest first, so the graph, kept before everything else, is released last.
        for (auto it = items.rbegin(); it != items.rend(); ++it) (*it)->Release();
    }
};

// The caller owns the returned reference; null means the writer has no pin of that name.
IPin* WriterPinFor(IBaseFilter* writer, WmStreamKind kind) {
    IPin* pin = nullptr;
    writer->FindPin(kind == WmStreamKind::Audio ? L"Audio Input 01" : L"Video Input 01", &pin);
    return pin;
}

}  // namespace

HRESULT WriteBarcodeWmv(const std::string& path, const FixtureOptions& options, int timeoutMs) {
    if (options.source.frameCount < 0) return E_INVALIDARG;
    Held held;
    IGraphBuilder* graph = nullptr;
    HRESULT hr = CreateFilterGraph(nullptr, IID_IGraphBuilder, reinterpret_cast<void**>(&graph));
    if (FAILED(hr)) return hr;
    held.Keep(graph);
    IBaseFilter* writer = nullptr;
    hr = CreateBuiltin(CLSID_WMAsfWriter, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&writer));
    if (FAILED(hr)) return hr;
    held.Keep(writer);
    IWMProfile* profile = nullptr;
    // Without a profile of its own, the fixture gets streams that match what the source will
    // deliver.
    hr = CreateWmProfile(options.profile.empty() ? DefaultFixtureProfile(options.source) : options.profile, &profile);
    if (FAILED(hr)) return hr;
    held.Keep(profile);
    IConfigAsfWriter* config = nullptr;
    IFileSinkFilter* sink = nullptr;
    writer->QueryInterface(IID_IConfigAsfWriter, reinterpret_cast<void**>(&config));
    writer->QueryInterface(IID_IFileSinkFilter, reinterpret_cast<void**>(&sink));
    // Kept before the check below, so if just one of the two was found it is still released.
    held.Keep(config);
    held.Keep(sink);
    if (!config || !sink) return E_NOINTERFACE;
    if (FAILED(hr = config->ConfigureFilterUsingProfile(profile))) return hr;
    if (FAILED(hr = sink->SetFileName(Utf8ToWide(path).c_str(), nullptr))) return hr;

    SyntheticSource* source = held.Keep(SyntheticSource::Create(options.source));
    if (FAILED(hr = graph->AddFilter(source, L"Source"))) return hr;
    if (FAILED(hr = graph->AddFilter(writer, L"Mux"))) return hr;
    // A source made without sound or without pictures gives null for that pin, which is skipped.
    for (IPin* output : {source->AudioPin(), source->VideoPin()}) {
        if (!output) continue;
        PIN_INFO info{};
        output->QueryPinInfo(&info);
        info.pFilter->Release();
        IPin* input = held.Keep(WriterPinFor(writer, output == source->AudioPin() ? WmStreamKind::Audio : WmStreamKind::Video));
        // An output for which the writer has no input stays unconnected, for instance sound when
        // the given profile holds only video.
        if (input && FAILED(hr = graph->Connect(output, input))) return hr;
    }
    IMediaControl* control = nullptr;
    IMediaEvent* events = nullptr;
    graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
    graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events));
    held.Keep(control);
    held.Keep(events);
    if (FAILED(hr = control->Run())) return hr;
    long code = 0;
    hr = events->WaitForCompletion(timeoutMs, &code);
    // Stops the graph before looking at the result, so a timeout also leaves nothing running when
    // the interfaces are released.
    control->Stop();
    if (FAILED(hr)) return hr;
    // The wait can also succeed because the graph ended for another reason, such as an error; that
    // counts as a failure.
    return code == EC_COMPLETE ? S_OK : E_FAIL;
}

}  // namespace karvo::media::testing
