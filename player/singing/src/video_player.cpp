/*
 * Builds, places and tears down the DirectShow graph that fills the host window from a media file,
 * a photo slide show or a camera, the last two also with a recording to disk. The open and record
 * methods share one path: CloseGraph, MakeGraph, add and render the source, then FinishGraph,
 * which asks the graph for its control interfaces and fits the picture. Those interfaces and the
 * graph are members that these steps share, so the order matters: they are fetched after rendering
 * and let go before the next graph is made.
 */
#include "singing/video_player.h"

#include "singing/graph_parts.h"
#include "karvo/filters/slide_show.h"
#include "karvo/media/filter_graph.h"
#include "karvo/media/wm_profile.h"
#include "kvwin/window_api.h"
#include "singing/static_video.h"
#include "singing/video_fit.h"
#include "uikit/kit_utilities.h"
#include "uikit/ocx_manager.h"

using singing::AsOaWindow;

namespace {

// The recordings' profile, under the program folder.
constexpr const wchar_t* kRecordProfile = L"\\Record\\album_chs.prx";

constexpr int kRenderSetsRenderer = 6;

}  // namespace

// The renderer kind is assigned after the registry loads, so it holds whatever the loads have read
// into the settings.
CVidoePlayer::CVidoePlayer() {
    karvo::media::RegisterMediaClasses();
    for (auto& [name, sets] : m_settings.map) sets->LoadFromREG(L"Settings");
    m_settings.render->m_videoRendererKind = kRenderSetsRenderer;
}

CVidoePlayer::~CVidoePlayer() {
    kvcom::SafeRelease(m_pPresenter);
    kvcom::SafeRelease(m_pMediaSeeking);
    kvcom::SafeRelease(m_pMediaControl);
    kvcom::SafeRelease(m_pMediaEvent);
    kvcom::SafeRelease(m_pBasicVideo);
    kvcom::SafeRelease(m_pVideoWindow);
    kvcom::SafeRelease(m_pGraph);
}

// The window and message are only stored here. They reach a graph when FinishGraph runs for a
// file, so set them before OpenFile; a file already open keeps the ones it was given.
void CVidoePlayer::SetGraphEventWindow(HWND window, UINT message) {
    m_eventWindow = window;
    m_eventMessage = message;
}

// A host object wins over a plain window handle when both are set.
HWND CVidoePlayer::HostWindow() const { return m_pHost ? m_pHost->GetSafeHwnd() : m_hostWindow; }

HWND CVidoePlayer::HostParentWindow() const {
    const HWND host = HostWindow();
    return host ? ::GetParent(host) : nullptr;
}

// ---- building ----

void CVidoePlayer::MakeGraph(bool capture) {
    // The graph manager receives the host window when it is constructed, so the host has to be set
    // before a graph is opened.
    const OAHWND window = AsOaWindow(HostWindow());
    CFGManagerPlayer* manager = capture ? new CFGManagerCapture(L"CFGManagerCapture", nullptr, m_settings.map, window)
                                        : new CFGManagerPlayer(L"CFGManagerPlayer", nullptr, m_settings.map, window);
    IGraphBuilder2* graph = nullptr;
    // The reference obtained here is the one m_pGraph keeps; it is let go in CloseGraph, in the
    // destructor or by the next MakeGraph.
    manager->QueryInterface(IID_IGraphBuilder2, reinterpret_cast<void**>(&graph));
    kvcom::SafeRelease(m_pGraph);
    m_pGraph = graph;
}

// Only OpenFile passes true. Camera and photo graphs therefore get no seeking interface and no
// event notification.
void CVidoePlayer::FinishGraph(bool fileGraph) {
    singing::QueryGraphMembers(m_pGraph, m_pMediaControl, m_pMediaEvent, m_pBasicVideo, m_pVideoWindow, m_pPresenter);
    if (fileGraph) {
        m_pGraph->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&m_pMediaSeeking));
        // Without a window from SetGraphEventWindow the events go to the parent of the host
        // window.
        const HWND notify = m_eventWindow ? m_eventWindow : HostParentWindow();
        if (m_pMediaEvent) m_pMediaEvent->SetNotifyWindow(AsOaWindow(notify), static_cast<long>(m_eventMessage), 0);
    }
    singing::AttachVideoWindow(m_pVideoWindow, HostWindow(), HostParentWindow());
    FitVideo();
}

bool CVidoePlayer::OpenFile(const std::wstring& path) {
    CloseGraph();
    MakeGraph(false);
    const HRESULT hr = m_pGraph->RenderFile(path.c_str(), nullptr);
    // Also for a file that did not render: the window set-up is finished on the empty graph.
    FinishGraph(true);
    return SUCCEEDED(hr);
}

// Expects a graph made by MakeGraph. On success the caller owns the returned reference and must
// release it; on null the graph has already been closed, so the caller must return without
// touching m_pGraph.
IBaseFilter* CVidoePlayer::AddSlideShow(void** photos, int count) {
    const COcxManager* components = COcxManager::GetInstance();
    IBaseFilter* slides = nullptr;
    if (components)
        components->CreateInstance(CLSID_SlideShowFilter, IID_IBaseFilter, reinterpret_cast<void**>(&slides));
    ISlideShowFilter* slideShow = nullptr;
    if (slides) slides->QueryInterface(IID_ISlideShowFilter, reinterpret_cast<void**>(&slideShow));
    if (!slideShow) {
        // Its callers expect an empty background: no graph at all, and no recording file.
        kvcom::SafeRelease(slides);
        CloseGraph();
        return nullptr;
    }
    slideShow->EnableTransitions(1);
    slideShow->SetPhotos(count, photos);
    slideShow->Release();
    m_pGraph->AddFilter(slides, L"ImagesSource");
    m_pGraph->PrepareSourceFilter(slides);
    return slides;
}

bool CVidoePlayer::OpenPhotoShow(void** photos, int count) {
    CloseGraph();
    MakeGraph(false);
    IBaseFilter* slides = AddSlideShow(photos, count);
    if (!slides) return false;
    // Rendering takes the converter the graph holds.
    IBaseFilter* colour = singing::CreateBuiltinFilter(CLSID_Colour);
    if (colour) m_pGraph->AddFilter(colour, L"ColorSpace");
    // A source without an output pin counts as E_FAIL, yet the releases and FinishGraph below
    // still run.
    IPin* output = ShowUtil::GetFirstPin(slides, PINDIR_OUTPUT);
    const HRESULT hr = output ? m_pGraph->Render(output) : E_FAIL;
    kvcom::SafeRelease(output);
    kvcom::SafeRelease(colour);
    slides->Release();
    FinishGraph(false);
    return SUCCEEDED(hr);
}

// Splits the source, which must already be in the graph, with a smart tee: output 0 feeds the file
// writer and output 1 is rendered as the picture on screen. The returned result is that of
// rendering the on-screen branch.
HRESULT CVidoePlayer::BuildRecording(IBaseFilter* source, const std::wstring& outputPath, bool colourConverter) {
    IBaseFilter* tee = singing::CreateBuiltinFilter(CLSID_SmartTee);
    if (tee) m_pGraph->AddFilter(tee, L"SmartTee");
    IPin* sourceOutput = ShowUtil::GetFirstPin(source, PINDIR_OUTPUT);
    if (sourceOutput && tee) m_pGraph->ConnectPinToFilter(sourceOutput, tee);
    kvcom::SafeRelease(sourceOutput);

    IBaseFilter* writer = singing::CreateBuiltinFilter(CLSID_WMAsfWriter);
    if (writer) {
        IFileSinkFilter* sink = nullptr;
        writer->QueryInterface(IID_IFileSinkFilter, reinterpret_cast<void**>(&sink));
        if (sink) sink->SetFileName(outputPath.c_str(), nullptr);
        kvcom::SafeRelease(sink);
        m_pGraph->AddFilter(writer, L"Mux");
        IConfigAsfWriter* config = nullptr;
        writer->QueryInterface(IID_IConfigAsfWriter, reinterpret_cast<void**>(&config));
        IWMProfile* profile = nullptr;
        // Without the profile the writer keeps its own settings and the recording goes on.
        if (config && SUCCEEDED(LoadWmProfileFromFile(ProgramPath(kRecordProfile).c_str(), &profile)))
            config->ConfigureFilterUsingProfile(profile);
        kvcom::SafeRelease(profile);
        kvcom::SafeRelease(config);
    }
    // The writer is connected last because its input pins follow from the profile, which has to be
    // in place before the connection.
    IPin* capture = singing::OutputPinAt(tee, 0);
    if (capture && writer) m_pGraph->ConnectPinToFilter(capture, writer);
    kvcom::SafeRelease(capture);

    // The photo show asks for the converter and the camera does not. It is not connected by hand:
    // being in the graph makes it available to Render.
    IBaseFilter* colour = colourConverter ? singing::CreateBuiltinFilter(CLSID_Colour) : nullptr;
    if (colour) m_pGraph->AddFilter(colour, L"ColorSpace");
    IPin* preview = singing::OutputPinAt(tee, 1);
    const HRESULT hr = preview ? m_pGraph->Render(preview) : E_FAIL;
    kvcom::SafeRelease(preview);
    // Filters that were added stay alive after these releases, since the graph holds its own
    // references.
    kvcom::SafeRelease(colour);
    kvcom::SafeRelease(writer);
    kvcom::SafeRelease(tee);
    return hr;
}

bool CVidoePlayer::RecordPhotoShow(void** photos, int count, const std::wstring& outputPath) {
    CloseGraph();
    MakeGraph(false);
    IBaseFilter* slides = AddSlideShow(photos, count);
    if (!slides) return false;
    const HRESULT hr = BuildRecording(slides, outputPath, true);
    slides->Release();
    FinishGraph(false);
    return SUCCEEDED(hr);
}

// Falls back to the first capture device when the index gives none. Null means that neither search
// found a camera; otherwise the caller releases the result.
IBaseFilter* CVidoePlayer::FindCamera(int cameraIndex) {
    IBaseFilter* camera = nullptr;
    if (FAILED(FindCaptureDeviceByIndex(cameraIndex, &camera)) || !camera) {
        kvcom::SafeRelease(camera);
        FindFirstCaptureDevice(&camera);
    }
    return camera;
}

bool CVidoePlayer::OpenCamera(int cameraIndex) {
    CloseGraph();
    // The camera is looked up before a graph is made, so a missing camera leaves the player
    // closed, with no graph to clean up.
    IBaseFilter* camera = FindCamera(cameraIndex);
    if (!camera) return false;
    MakeGraph(true);
    const HRESULT hr = m_pGraph->AddFilter(camera, L"Video Capture Device");
    m_pGraph->PrepareSourceFilter(camera);
    IPin* output = ShowUtil::GetFirstPin(camera, PINDIR_OUTPUT);
    if (output) m_pGraph->Render(output);
    kvcom::SafeRelease(output);
    camera->Release();
    FinishGraph(false);
    return SUCCEEDED(hr);
}

bool CVidoePlayer::RecordCamera(int cameraIndex, const std::wstring& outputPath) {
    CloseGraph();
    IBaseFilter* camera = FindCamera(cameraIndex);
    if (!camera) return false;
    MakeGraph(true);
    m_pGraph->AddFilter(camera, L"Video Capture Device");
    m_pGraph->PrepareSourceFilter(camera);
    const HRESULT hr = BuildRecording(camera, outputPath, false);
    camera->Release();
    FinishGraph(false);
    return SUCCEEDED(hr);
}

// ---- closing and placing ----

void CVidoePlayer::CloseGraph() {
    kvcom::SafeRelease(m_pPresenter);
    // Playback stops while the control interface is still held and before the video window is
    // detached.
    if (m_pMediaControl) m_pMediaControl->Stop();
    kvcom::SafeRelease(m_pMediaSeeking);
    kvcom::SafeRelease(m_pMediaControl);
    kvcom::SafeRelease(m_pMediaEvent);
    kvcom::SafeRelease(m_pBasicVideo);
    // The video window is hidden and freed from its owner before its interface is released;
    // otherwise it could stay on screen and go on sending messages to the host.
    if (m_pVideoWindow) {
        m_pVideoWindow->put_Visible(OAFALSE);
        m_pVideoWindow->put_MessageDrain(0);
        m_pVideoWindow->put_Owner(0);
    }
    kvcom::SafeRelease(m_pVideoWindow);
    kvcom::SafeRelease(m_pGraph);
}

void CVidoePlayer::FitVideo() {
    // With no host window the rectangle stays all zeros and is passed on like that.
    RECT client{};
    if (const HWND host = HostWindow()) ::GetClientRect(host, &client);
    FitGraphVideo(client, m_nFitMode, m_pPresenter, m_pBasicVideo, m_pVideoWindow);
}
