/*
 * Turns a recording's video, sound and lyrics into one WMV file by running a DirectShow graph on
 * the calling thread. Run calls Mix, which sets up the ASF writer, connects the sound and then the
 * video to it, starts the graph and blocks in WaitForCompletion until it ends. Filters are held by
 * locals in Mix, while the graph, its control and its seeking stay in members until ReleaseGraph.
 * Other threads follow the job through two atomics, the percentage and the ended flag. Success
 * shows only as a percentage of 100, since the ended flag is also set after a failure.
 */
#include "wav_wmv_mix.h"

#include "karvo/filters/lyric_overlay.h"
#include "karvo/media/filter_graph.h"
#include "karvo/media/wm_profile.h"
#include "kvcom/co_create.h"
#include "kvgdi/font.h"
#include "singing/graph_parts.h"
#include "uikit/kit_utilities.h"
#include "uikit/ocx_manager.h"

namespace {

constexpr float kCaptionFontPixels = 30.0f;
// The longest a single wait for events blocks, so the percentage is refreshed about twice a
// second.
constexpr long kWaitStepMs = 500;

// Accepts a null object and gives null when the interface is not supported. A result that is not
// null carries its own reference, which the caller must release.
template <class Interface>
Interface* Query(IUnknown* object, REFIID iid) {
    Interface* out = nullptr;
    if (object) object->QueryInterface(iid, reinterpret_cast<void**>(&out));
    return out;
}

// The first free output of one filter to the first free input of the other, through the
// graph's intelligent connect; a graph that cannot connect still runs and its wait decides.
void ConnectFree(IGraphBuilder* graph, IBaseFilter* from, IBaseFilter* to) {
    IPin* output = singing::FirstFreePin(from, PINDIR_OUTPUT);
    IPin* input = singing::FirstFreePin(to, PINDIR_INPUT);
    if (output && input) graph->Connect(output, input);
    kvcom::SafeRelease(output);
    kvcom::SafeRelease(input);
}

// Offers each pin of the filter to Render until one renders.
void RenderFirstPin(IGraphBuilder* graph, IBaseFilter* filter) {
    int count = 0;
    if (FAILED(filter->GetPinCount(&count))) return;
    for (int i = 0; i < count; ++i) {
        IPin* pin = nullptr;
        if (FAILED(filter->GetPin(i, &pin)) || !pin) continue;
        const HRESULT rendered = graph->Render(pin);
        pin->Release();
        if (SUCCEEDED(rendered)) return;
    }
}

}  // namespace

// Only the paths are kept and the font made here. The COM objects are created in Mix, on the
// thread that runs the job.
WavWmvMix::WavWmvMix(std::wstring videoPath, std::wstring audioPath, std::wstring lyricPath, std::wstring outputPath,
                     int multipass, const std::wstring& fontFamily)
    : m_videoPath(std::move(videoPath)),
      m_audioPath(std::move(audioPath)),
      m_outputPath(std::move(outputPath)),
      m_lyricPath(std::move(lyricPath)),
      m_multipass(multipass),
      m_font(std::make_unique<kvgdi::Font>(fontFamily.c_str(), kCaptionFontPixels, kvgdi::FontStyleRegular,
                                           kvgdi::UnitPixel)) {}

WavWmvMix::~WavWmvMix() { ReleaseGraph(); }

void WavWmvMix::ReleaseGraph() {
    kvcom::SafeRelease(m_pMediaControl);
    kvcom::SafeRelease(m_pMediaSeeking);
    kvcom::SafeRelease(m_pGraph);
}

std::wstring WavWmvMix::GetProfilePath() { return GetExeFolder() + L"/Record/album_1_chs_VGA.prx"; }

bool WavWmvMix::Run() {
    // The result of Mix is dropped and Run returns true either way. The flag is stored last, so
    // whoever sees it set also reads the final percentage.
    Mix();
    m_ended.store(true);
    return true;
}

HRESULT WavWmvMix::Mix() {
    // Lets go of the graph of an earlier call, so that the creation below does not overwrite a
    // pointer still held.
    ReleaseGraph();
    karvo::media::RegisterMediaClasses();
    HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                  reinterpret_cast<void**>(&m_pGraph));
    if (FAILED(hr)) return hr;
    IBaseFilter* writer = nullptr;
    IConfigAsfWriter* config = nullptr;
    IWMProfile* profile = nullptr;
    IBaseFilter* audio = nullptr;
    IBaseFilter* video = nullptr;
    IBaseFilter* lyrics = nullptr;
    // Captures by reference, so it releases what exists at the moment of the call and passes over
    // pointers still null. The loop works on copies of the pointers and leaves the locals
    // unchanged, so each path calls it once, as its last use of them.
    const auto release = [&] {
        for (IUnknown* object : std::initializer_list<IUnknown*>{lyrics, video, audio, profile, config, writer})
            kvcom::SafeRelease(object);
    };

    hr = CoCreateInstance(CLSID_WMAsfWriter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                          reinterpret_cast<void**>(&writer));
    if (FAILED(hr)) return release(), hr;
    if (IFileSinkFilter* sink = Query<IFileSinkFilter>(writer, IID_IFileSinkFilter)) {
        hr = sink->SetFileName(m_outputPath.c_str(), nullptr);
        sink->Release();
    } else {
        hr = E_NOINTERFACE;
    }
    if (FAILED(hr)) return release(), hr;
    const HRESULT added = hr = m_pGraph->AddFilter(writer, L"Mux");
    if (FAILED(hr)) return release(), hr;
    config = Query<IConfigAsfWriter>(writer, IID_IConfigAsfWriter);
    if (!config) return release(), added;
    // The profile decides which input pins the writer has, so it must be applied before anything
    // is connected to the writer.
    hr = LoadWmProfileFromFile(GetProfilePath().c_str(), &profile);
    if (SUCCEEDED(hr)) hr = config->ConfigureFilterUsingProfile(profile);
    if (FAILED(hr)) return release(), hr;
    if (m_multipass) {
        IConfigAsfWriter2* config2 = Query<IConfigAsfWriter2>(writer, IID_IConfigAsfWriter2);
        if (!config2) return release(), E_FAIL;
        DWORD value = 0;
        hr = config2->SetParam(AM_CONFIGASFWRITER_PARAM_MULTIPASS, 1, 0);
        if (SUCCEEDED(hr)) hr = config2->GetParam(AM_CONFIGASFWRITER_PARAM_MULTIPASS, &value, nullptr);
        config2->Release();
        if (FAILED(hr)) return release(), hr;
    }

    hr = m_pGraph->AddSourceFilter(m_audioPath.c_str(), L"AudioSrc", &audio);
    if (FAILED(hr)) return release(), hr;
    ConnectFree(m_pGraph, audio, writer);
    RenderFirstPin(m_pGraph, audio);
    // Asked while the sound is the only source in the graph, so the length read here is that of
    // the sound and not of the video.
    m_pMediaSeeking = Query<IMediaSeeking>(writer, IID_IMediaSeeking);
    if (m_pMediaSeeking) m_pMediaSeeking->GetDuration(&m_duration);

    hr = m_pGraph->AddSourceFilter(m_videoPath.c_str(), L"VideoSrc", &video);
    if (FAILED(hr)) return release(), hr;
    if (const COcxManager* components = COcxManager::GetInstance())
        components->CreateInstance(CLSID_LyricBlendFilter, IID_IBaseFilter, reinterpret_cast<void**>(&lyrics));
    // Pins can be connected only between filters of the same graph, so the lyric filter has to be
    // added before the two connections. A filter that could not be created or added leads to the
    // direct connection below.
    if (lyrics && SUCCEEDED(m_pGraph->AddFilter(lyrics, L"Lyric Filter"))) {
        SetupLyricFilter(lyrics);
        ConnectFree(m_pGraph, video, lyrics);
        ConnectFree(m_pGraph, lyrics, writer);
    } else {
        // Without the filter the music video is made without lyrics.
        ConnectFree(m_pGraph, video, writer);
    }

    m_pMediaControl = Query<IMediaControl>(m_pGraph, IID_IMediaControl);
    if (m_pMediaControl) m_pMediaControl->Run();
    // On this path GetDuration was not called and m_duration keeps its 0, so no percentage is
    // computed and the end is known from events alone.
    if (!m_pMediaSeeking) m_pMediaSeeking = Query<IMediaSeeking>(m_pGraph, IID_IMediaSeeking);
    WaitForCompletion();
    // The graph holds its own references to the filters added to it, so they live on until
    // ReleaseGraph.
    release();
    // A positive HRESULT counts as success. It says that the graph was built and waited for;
    // whether the file is complete is told by m_progress.
    return 1;
}

void WavWmvMix::WaitForCompletion() {
    IMediaEvent* events = Query<IMediaEvent>(m_pGraph, IID_IMediaEvent);
    if (!events) return;
    bool complete = false;
    for (;;) {
        long code = 0;
        // A graph that did not start (its writer could not make the file) never ends.
        if (events->WaitForCompletion(kWaitStepMs, &code) == MEDIA_E_WRONG_STATE) break;
        LONGLONG position = 0;
        // With a sound of 200 s (2,000,000,000 units) and a position of 50 s (500,000,000), this
        // becomes 25. Without a length or a position it stays -1, which fails both comparisons
        // below and leaves the progress alone.
        int percent = -1;
        // A take under a second still has a length; one of none gives no percentage.
        if (m_pMediaSeeking && m_duration > 0 && SUCCEEDED(m_pMediaSeeking->GetCurrentPosition(&position)))
            percent = static_cast<int>(static_cast<double>(position) * 100.0 / static_cast<double>(m_duration));
        // 100 is held back until the events after the stop have been read. The fraction is cut
        // off, so 100.5 percent becomes 100, which neither changes the progress nor ends the loop;
        // from 101 on the sound's length is passed and the job counts as complete.
        if (percent > m_progress.load() && percent < 100) m_progress.store(percent);
        if (code == EC_COMPLETE || percent > 100) {
            complete = true;
            break;
        }
        // An aborted graph never completes: the job ends below 100 and counts as failed.
        if (code == EC_ERRORABORT || code == EC_USERABORT) break;
    }
    // Stopping finishes the file; a writer that fails at its end aborts after all.
    if (m_pMediaControl) m_pMediaControl->Stop();
    long code = 0;
    LONG_PTR param1 = 0;
    LONG_PTR param2 = 0;
    // The zero timeout takes only the events already queued. Each one needs FreeEventParams,
    // because its parameters may own memory.
    while (events->GetEvent(&code, &param1, &param2, 0) == S_OK) {
        if (code == EC_ERRORABORT) complete = false;
        events->FreeEventParams(code, param1, param2);
    }
    events->Release();
    if (complete) m_progress.store(100);
}

void WavWmvMix::SetupLyricFilter(IBaseFilter* lyricFilter) { singing::SetupLyricOverlay(lyricFilter, m_lyricPath, *m_font); }
