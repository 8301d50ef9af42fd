// The graphs the player builds, each in its shape, with stand-ins for the two filter
// plug-ins: a barcode source for the slide show and an in-place callback for the lyrics.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "graph/graph_fixture.h"
#include "host/player_steps.h"
#include "karvo/media/testing/callback_transform.h"
#include "karvo/media/testing/decoded_file.h"
#include "karvo/media/wm_profile.h"
#include "kvcom/co_create.h"
#include "render/video_renderer.h"
#include "source/capture_devices.h"
#include "source/clips.h"

using karvo::media::VideoRenderer;
using karvo::media::testing::CallbackTransform;
using karvo::media::testing::SyntheticOptions;
using karvo::media::testing::SyntheticSource;
using media_test::PlayerGraph;
using media_test::PlayerSettings;
using media_test::SurfaceRecorder;

namespace {

// The tests compare these numbers with the surface's owner and the message drain; the two must
// differ, or the first test could not tell host from dialog.
constexpr OAHWND kHost = 0x1000;       // the static control that hosts the video
constexpr OAHWND kMainDialog = 0x1001;
const QRect kHostClient(0, 0, 640, 480);

std::wstring ShippedProfile(const char* name) { return karvo::Utf8ToWide(std::string(KARVO_MEDIA_PROFILES) + "/" + name); }

// Registration comes first because CoCreateInstance looks the class id up among the registered
// classes. The reference in the result belongs to the caller, who releases it even after the
// filter has joined a graph, since the graph holds its own.
IBaseFilter* Builtin(REFCLSID clsid) {
    karvo::media::RegisterMediaClasses();
    IBaseFilter* filter = nullptr;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, reinterpret_cast<void**>(&filter)), S_OK);
    return filter;
}

// The index-th pin of the direction (counted among those pins only; with free, among
// the unconnected ones), with a reference; null past the last.
IPin* PinOf(IBaseFilter* filter, PIN_DIRECTION wanted, int index, bool free = false) {
    int count = 0;
    filter->GetPinCount(&count);
    for (int i = 0; i < count; ++i) {
        IPin* pin = nullptr;
        filter->GetPin(i, &pin);
        PIN_DIRECTION direction;
        pin->QueryDirection(&direction);
        IPin* other = nullptr;
        const bool connected = pin->ConnectedTo(&other) == S_OK;
        // ConnectedTo hands out a reference to the other pin. Just the answer is needed here, so
        // it is given back at once.
        if (other) other->Release();
        // The order of the conditions matters: index goes down only for a pin that passed the
        // first two. With output index 1 on the tee, the input is skipped, the first output takes
        // index from 1 to 0, and the second finds 0 and is returned with its reference.
        if (direction == wanted && !(free && connected) && index-- == 0) return pin;
        pin->Release();
    }
    return nullptr;
}

IPin* OutputPin(IBaseFilter* filter, int index) { return PinOf(filter, PINDIR_OUTPUT, index); }
// Once the pin it returned is connected, the next call gives the one after it. The music video
// test gets the writer's sound input and then its picture input this way.
IPin* FirstFreePin(IBaseFilter* filter, PIN_DIRECTION wanted) { return PinOf(filter, wanted, 0, true); }

// Names of the filters, downstream of each connected pin, as "A>B" pairs.
std::set<std::wstring> Connections(IGraphBuilder* graph) {
    // Reads the shape of a graph as a set, so a test can compare it whole without caring about the
    // order of the filters. Each link is found once, from its output side.
    std::set<std::wstring> links;
    int count = 0;
    graph->GetFilterCount(&count);
    for (int i = 0; i < count; ++i) {
        IBaseFilter* filter = nullptr;
        graph->GetFilter(i, &filter);
        FILTER_INFO info{};
        filter->QueryFilterInfo(&info);
        // QueryFilterInfo adds a reference to the graph it reports. Left unreleased, it would keep
        // the graph alive after the test closed it.
        if (info.pGraph) info.pGraph->Release();
        for (int p = 0;; ++p) {
            IPin* pin = OutputPin(filter, p);
            if (!pin) break;
            IPin* other = nullptr;
            if (pin->ConnectedTo(&other) == S_OK) {
                PIN_INFO down{};
                other->QueryPinInfo(&down);
                FILTER_INFO downInfo{};
                down.pFilter->QueryFilterInfo(&downInfo);
                if (downInfo.pGraph) downInfo.pGraph->Release();
                links.insert(std::wstring(info.achName) + L">" + downInfo.achName);
                down.pFilter->Release();
                other->Release();
            }
            pin->Release();
        }
        filter->Release();
    }
    return links;
}

// Finds the renderer by the name it has in the graph, and gives null when there is none. The
// pointer is borrowed and the cast is unchecked, so it serves for a graph that holds its own
// renderer and must not be used after Close.
VideoRenderer* RendererOf(IGraphBuilder* graph) {
    IBaseFilter* renderer = nullptr;
    if (graph->FindFilterByName(L"Video Renderer", &renderer) != S_OK) return nullptr;
    renderer->Release();   // the graph keeps it
    return static_cast<VideoRenderer*>(renderer);
}

// The writer "Mux" set up as the recording graphs set it up.
IBaseFilter* AddWriter(IGraphBuilder* graph, const std::string& path, const wchar_t* profileName) {
    // The writer gets a file name, a place in the graph, then a profile. The profile decides which
    // inputs the writer has, so pins should be looked up only after this function returns. The
    // caller releases the writer.
    IBaseFilter* writer = Builtin(CLSID_WMAsfWriter);
    IFileSinkFilter* sink = nullptr;
    writer->QueryInterface(IID_IFileSinkFilter, reinterpret_cast<void**>(&sink));
    EXPECT_EQ(sink->SetFileName(karvo::Utf8ToWide(path).c_str(), nullptr), S_OK);
    sink->Release();
    EXPECT_EQ(graph->AddFilter(writer, L"Mux"), S_OK);
    IConfigAsfWriter* config = nullptr;
    writer->QueryInterface(IID_IConfigAsfWriter, reinterpret_cast<void**>(&config));
    IWMProfile* profile = nullptr;
    EXPECT_EQ(LoadWmProfileFromFile(ShippedProfile(karvo::WideToUtf8(profileName).c_str()).c_str(), &profile), S_OK);
    if (profile) {
        EXPECT_EQ(config->ConfigureFilterUsingProfile(profile), S_OK);
        profile->Release();
    }
    config->Release();
    return writer;
}

void RunFor(PlayerGraph& graph, int ms) {
    // Pause may answer S_FALSE while the graph is still getting ready, so any success will do; Run
    // must answer S_OK. An ASSERT in a helper leaves just the helper, and the test goes on.
    ASSERT_TRUE(SUCCEEDED(graph.control->Pause()));
    ASSERT_EQ(graph.control->Run(), S_OK);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    graph.control->StopWhenReady();
}

// Puts a camera list in place for the life of the object, so the capture test doesn't depend on
// the machine's hardware; the destructor takes it away again on each way out of the test.
struct FakeCameraList {
    explicit FakeCameraList(const char* spec) { karvo::media::OverrideFakeCameras(std::string(spec)); }
    ~FakeCameraList() { karvo::media::OverrideFakeCameras(std::nullopt); }
};

}  // namespace

TEST(BackgroundGraph, AFileRendersIntoTheHostLetterboxedAndItsWindowIsDetachedAtClose) {
    SurfaceRecorder surfaces;
    PlayerSettings settings;
    media_test::ClipSpec spec;
    spec.audio = true;
    PlayerGraph graph(new CFGManagerPlayer(L"CFGManagerPlayer", nullptr, settings.map, kHost));
    // The sound stream finds no renderer, so the result is partial; the picture stream alone is
    // enough for the window checks that follow.
    EXPECT_EQ(graph.graph->RenderFile(media_test::Wide(Clip(spec)).c_str(), nullptr), MEDIA_S_PARTIAL_RENDER);
    // The area is wider than the picture's 4:3, so the bars fall at the left and right; the
    // preview dialog test covers bars above and below.
    graph.Finish(kHost, kMainDialog, QRect(0, 0, 1000, 400));
    EXPECT_EQ(graph.presenter, nullptr);
    ASSERT_NE(graph.seeking, nullptr);
    ASSERT_EQ(graph.events->SetNotifyWindow(kMainDialog, 5148, 0), S_OK);
    auto surface = surfaces.Last();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->owner, kHost);
    EXPECT_EQ(surface->window, QRect(0, 0, 1000, 400));
    // 320 x 240 in 1000 x 400: 533 wide, centred.
    long left, top, width, height;
    ASSERT_EQ(graph.basicVideo->GetDestinationPosition(&left, &top, &width, &height), S_OK);
    EXPECT_EQ(QRect(left, top, width, height), QRect(234, 0, 533, 400));
    OAHWND drain = 0;
    graph.videoWindow->get_MessageDrain(&drain);
    EXPECT_EQ(drain, kMainDialog);

    ASSERT_EQ(graph.control->Run(), S_OK);
    VideoRenderer* renderer = RendererOf(graph.graph);
    ASSERT_NE(renderer, nullptr);
    for (int wait = 0; wait < 500 && surface->pictures < 3; ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(surface->pictures.load(), 3);
    graph.Close();
    EXPECT_FALSE(surface->alive);
}

TEST(BackgroundGraph, AFileThatCannotRenderStillFinishesItsWindowSetUp) {
    PlayerSettings settings;
    media_test::TempFolder folder;
    media_test::WriteWav(folder.File("song.wav"), 22050, 1, 2205);
    // One file exists but holds sound alone, the other was not written. Finish has to cope with
    // both, because it is called here whether or not RenderFile succeeded.
    for (const std::string& path : {folder.File("song.wav"), folder.File("missing.wmv")}) {
        SCOPED_TRACE(path);
        PlayerGraph graph(new CFGManagerPlayer(L"CFGManagerPlayer", nullptr, settings.map, kHost));
        EXPECT_TRUE(FAILED(graph.graph->RenderFile(media_test::Wide(path).c_str(), nullptr)));
        graph.Finish(kHost, kMainDialog, kHostClient);
        EXPECT_NE(graph.control, nullptr);
        EXPECT_NE(graph.events, nullptr);
        EXPECT_EQ(graph.videoWindow, nullptr);
        EXPECT_EQ(graph.basicVideo, nullptr);
        EXPECT_EQ(graph.control->Run(), S_OK);
    }
}

TEST(BackgroundGraph, ASlideShowPreviewRendersThroughTheColourConverterTheGraphHolds) {
    SurfaceRecorder surfaces;
    PlayerSettings settings;
    PlayerGraph graph(new CFGManagerPlayer(L"CFGManagerPlayer", nullptr, settings.map, kHost));
    SyntheticOptions options;   // 640 x 480 RGB24, as the slide show gives
    SyntheticSource* slides = SyntheticSource::Create(options);
    graph.graph->AddFilter(slides, L"ImagesSource");
    EXPECT_EQ(graph.graph->PrepareSourceFilter(slides), S_OK);
    IBaseFilter* colour = Builtin(CLSID_Colour);
    graph.graph->AddFilter(colour, L"ColorSpace");
    IPin* output = ShowUtil::GetFirstPin(slides, PINDIR_OUTPUT);
    EXPECT_EQ(graph.graph->Render(output), S_OK);
    output->Release();
    graph.Finish(kHost, kMainDialog, kHostClient);
    EXPECT_EQ(Connections(graph.graph), (std::set<std::wstring>{L"ImagesSource>ColorSpace", L"ColorSpace>Video Renderer"}));
    ASSERT_NE(surfaces.Last(), nullptr);
    // 300 ms at 20 slides a second make about 6 pictures; two are enough to show that the preview
    // moves on.
    RunFor(graph, 300);
    EXPECT_GE(RendererOf(graph.graph)->PresentedCount(), 2);
    graph.Close();
    colour->Release();
    slides->Release();
}

TEST(BackgroundGraph, ASlideShowRecordingFeedsTheWriterFromTheTeeAndThePreviewFromItsSecondOutput) {
    SurfaceRecorder surfaces;
    PlayerSettings settings;
    media_test::TempFolder folder;
    const std::string recording = folder.File("20240101-120000.wmv");
    {
        // The block closes the graph and drops the filters before the file is decoded; a file that
        // the writer still held open could lack its end.
        PlayerGraph graph(new CFGManagerPlayer(L"CFGManagerPlayer", nullptr, settings.map, kHost));
        SyntheticSource* slides = SyntheticSource::Create(SyntheticOptions{});
        graph.graph->AddFilter(slides, L"ImagesSource");
        graph.graph->PrepareSourceFilter(slides);
        IBaseFilter* tee = Builtin(CLSID_SmartTee);
        graph.graph->AddFilter(tee, L"SmartTee");
        IPin* output = ShowUtil::GetFirstPin(slides, PINDIR_OUTPUT);
        EXPECT_EQ(graph.graph->ConnectPinToFilter(output, tee), S_OK);
        output->Release();
        IBaseFilter* writer = AddWriter(graph.graph, recording, L"album_chs.prx");
        IPin* capture = OutputPin(tee, 0);
        IPin* preview = OutputPin(tee, 1);
        // The capture branch is joined by hand to the named writer, while the preview branch is
        // left to Render, which finds the converter and adds the renderer.
        EXPECT_EQ(graph.graph->ConnectPinToFilter(capture, writer), S_OK);
        IBaseFilter* colour = Builtin(CLSID_Colour);
        graph.graph->AddFilter(colour, L"ColorSpace");
        EXPECT_EQ(graph.graph->Render(preview), S_OK);
        graph.Finish(kHost, kMainDialog, kHostClient);
        EXPECT_EQ(Connections(graph.graph), (std::set<std::wstring>{L"ImagesSource>SmartTee", L"SmartTee>Mux",
                                                                     L"SmartTee>ColorSpace", L"ColorSpace>Video Renderer"}));
        // The recording entry: pause (the file is made), then run; the song's end stops it.
        RunFor(graph, 1000);
        graph.Close();
        for (IUnknown* item : std::initializer_list<IUnknown*>{capture, preview, colour, writer, tee, slides}) item->Release();
    }
    auto decoded = karvo::media::testing::DecodeWmv(recording);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->videoCodec, "wmv2");
    EXPECT_EQ(decoded->width, 640);
    // The clocked preview paces the slides: about a second of them at 20 a second.
    EXPECT_GE(decoded->frames.size(), 14u);
    EXPECT_LE(decoded->frames.size(), 24u);
    EXPECT_EQ(decoded->frames.front().barcode, 0);
}

TEST(BackgroundGraph, TheCameraPreviewAndRecordingTakeTheChosenOrFirstBindingCamera) {
    SurfaceRecorder surfaces;
    FakeCameraList cameras("!Broken;Cam B");
    PlayerSettings settings;
    media_test::TempFolder folder;
    const std::string recording = folder.File("camera.wmv");
    for (bool record : {false, true}) {
        SCOPED_TRACE(record ? "recording" : "preview");
        IBaseFilter* camera = nullptr;
        // When the camera at index 0 can't be opened, the first one that can is taken instead, and
        // the rest of the test is the same for either.
        if (FAILED(FindCaptureDeviceByIndex(0, &camera))) FindFirstCaptureDevice(&camera);
        ASSERT_NE(camera, nullptr);
        PlayerGraph graph(new CFGManagerCapture(L"CFGManagerCapture", nullptr, settings.map, kHost));
        EXPECT_EQ(graph.graph->AddFilter(camera, L"Video Capture Device"), S_OK);
        graph.graph->PrepareSourceFilter(camera);
        IPin* output = ShowUtil::GetFirstPin(camera, PINDIR_OUTPUT);
        IBaseFilter* tee = nullptr;
        IBaseFilter* writer = nullptr;
        if (record) {
            tee = Builtin(CLSID_SmartTee);
            graph.graph->AddFilter(tee, L"SmartTee");
            EXPECT_EQ(graph.graph->ConnectPinToFilter(output, tee), S_OK);
            writer = AddWriter(graph.graph, recording, L"album_chs.prx");
            IPin* capture = OutputPin(tee, 0);
            IPin* preview = OutputPin(tee, 1);
            EXPECT_EQ(graph.graph->ConnectPinToFilter(capture, writer), S_OK);
            EXPECT_EQ(graph.graph->Render(preview), S_OK);
            capture->Release();
            preview->Release();
        } else {
            EXPECT_EQ(graph.graph->Render(output), S_OK);
        }
        output->Release();
        graph.Finish(kHost, kMainDialog, kHostClient);
        // Camera graphs send no events to a window: none was asked for.
        RunFor(graph, 600);
        EXPECT_GE(RendererOf(graph.graph)->PresentedCount(), 3);
        graph.Close();
        for (IUnknown* item : std::initializer_list<IUnknown*>{tee, writer, camera}) {
            if (item) item->Release();
        }
    }
    auto decoded = karvo::media::testing::DecodeWmv(recording);
    ASSERT_TRUE(decoded);
    EXPECT_GE(decoded->frames.size(), 5u);
    EXPECT_EQ(decoded->width, 640);
}

TEST(PreviewDialogGraph, TheRecordingPlaysThroughTheLyricFilterOrWithoutItAndStopsAtItsEnd) {
    SurfaceRecorder surfaces;
    PlayerSettings settings;
    media_test::ClipSpec spec;
    spec.frames = 10;
    spec.audio = true;
    const std::wstring video = media_test::Wide(Clip(spec));
    for (bool withLyrics : {true, false}) {
        SCOPED_TRACE(withLyrics ? "with lyrics" : "without lyrics");
        // The callback runs on a streaming thread, so drawnOn is guarded. Both are declared before
        // the graph and the callback holds references to them, which keeps them valid until the
        // graph is gone.
        std::mutex lock;
        std::vector<int> drawnOn;
        PlayerGraph graph(new CFGManagerPlayer(L"CFGManagerPlayer", nullptr, settings.map, kMainDialog));
        IBaseFilter* source = nullptr;
        ASSERT_EQ(graph.graph->AddSourceFilter(video.c_str(), L"VideoSrc", &source), S_OK);
        CallbackTransform* lyrics = nullptr;
        if (withLyrics) {
            lyrics = CallbackTransform::Create([&](const karvo::media::FrameView& frame, REFERENCE_TIME) {
                std::lock_guard<std::mutex> guard(lock);
                // A frame whose barcode can't be read goes in as -1, so it spoils the comparison
                // at the end instead of vanishing from it.
                drawnOn.push_back(karvo::media::testing::ReadBarcode(frame).value_or(-1));
            });
            graph.graph->AddFilter(lyrics, L"Lyric Filter");
            // The source's first output carries the picture; the sound output is left unconnected
            // in both passes.
            IPin* out = FirstFreePin(source, PINDIR_OUTPUT);
            IPin* in = FirstFreePin(lyrics, PINDIR_INPUT);
            EXPECT_EQ(graph.graph->Connect(out, in), S_OK);
            out->Release();
            in->Release();
            IPin* lyricOut = OutputPin(lyrics, 0);
            EXPECT_EQ(graph.graph->Render(lyricOut), S_OK);
            lyricOut->Release();
        } else {
            IPin* out = OutputPin(source, 0);
            EXPECT_EQ(graph.graph->Render(out), S_OK);
            out->Release();
        }
        graph.Finish(kMainDialog, kMainDialog, QRect(0, 0, 400, 400));
        graph.events->SetNotifyWindow(kMainDialog, 5148, 0);
        long left, top, width, height;
        graph.basicVideo->GetDestinationPosition(&left, &top, &width, &height);
        // 320 x 240 in 400 x 400: the width limits the scale, the height becomes 300, and the 100
        // rows left over give 50 above and 50 below.
        EXPECT_EQ(QRect(left, top, width, height), QRect(0, 50, 400, 300));
        source->Release();
        ASSERT_EQ(graph.control->Run(), S_OK);
        long code = 0;
        ASSERT_EQ(graph.events->WaitForCompletion(5000, &code), S_OK);
        EXPECT_EQ(code, EC_COMPLETE);
        // Not restarted: no pictures come after the end.
        const long presented = RendererOf(graph.graph)->PresentedCount();
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        EXPECT_EQ(RendererOf(graph.graph)->PresentedCount(), presented);
        graph.Close();
        if (lyrics) {
            std::lock_guard<std::mutex> guard(lock);
            // After Close no more frames arrive, so the list is final: the ten frames of the clip,
            // each once and in order.
            EXPECT_EQ(drawnOn, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
            lyrics->Release();
        }
    }
}

TEST(MixGraph, TheMusicVideoGetsTheWavesLengthAndTheVideoThroughTheLyricFilterAndReachesCompletion) {
    media_test::TempFolder folder;
    const std::string wav = folder.File("song.wav");
    media_test::WriteWav(wav, 44100, 2, 3 * 44100);   // 3 s
    media_test::ClipSpec spec;
    spec.width = 640;
    spec.height = 480;
    // In 100 ns units this is 50 ms a frame, so 60 frames last 3 s, as long as the wave.
    spec.frameDuration = 500000;
    spec.frames = 60;
    const std::string output = folder.File("songEnd.wmv");

    IGraphBuilder* graph = nullptr;
    karvo::media::RegisterMediaClasses();
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, reinterpret_cast<void**>(&graph)),
              S_OK);
    IBaseFilter* writer = AddWriter(graph, output, L"album_1_chs_VGA.prx");
    // A missing sound file ends the build where it is added.
    IBaseFilter* missing = nullptr;
    EXPECT_EQ(graph->AddSourceFilter(media_test::Wide(folder.File("gone.wav")).c_str(), L"AudioSrc", &missing),
              HRESULT_FROM_WIN32(2));
    IBaseFilter* audio = nullptr;
    ASSERT_EQ(graph->AddSourceFilter(media_test::Wide(wav).c_str(), L"AudioSrc", &audio), S_OK);
    IPin* audioOut = FirstFreePin(audio, PINDIR_OUTPUT);
    IPin* muxIn = FirstFreePin(writer, PINDIR_INPUT);
    EXPECT_EQ(graph->Connect(audioOut, muxIn), S_OK);   // the profile's sound input comes first
    EXPECT_TRUE(FAILED(graph->Render(audioOut)));        // connected already; nothing else renders sound
    audioOut->Release();
    muxIn->Release();
    IMediaSeeking* writerSeeking = nullptr;
    ASSERT_EQ(writer->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&writerSeeking)), S_OK);
    LONGLONG duration = 0;
    // Read before the video joins, so the length can come from the sound alone: 3 s are 30,000,000
    // units of 100 ns.
    ASSERT_EQ(writerSeeking->GetDuration(&duration), S_OK);
    EXPECT_EQ(duration, 30000000);

    IBaseFilter* video = nullptr;
    ASSERT_EQ(graph->AddSourceFilter(media_test::Wide(Clip(spec)).c_str(), L"VideoSrc", &video), S_OK);
    // Counted on a streaming thread and read on this one, hence atomic.
    std::atomic<int> drawn{0};
    CallbackTransform* lyrics = CallbackTransform::Create([&](const karvo::media::FrameView&, REFERENCE_TIME) { ++drawn; });
    graph->AddFilter(lyrics, L"Lyric Filter");
    IPin* videoOut = FirstFreePin(video, PINDIR_OUTPUT);
    IPin* lyricIn = FirstFreePin(lyrics, PINDIR_INPUT);
    IPin* lyricOut = FirstFreePin(lyrics, PINDIR_OUTPUT);
    // The sound input is taken by now, so the first free one is the picture input. Looked up
    // before the sound was connected, the same call would have given the sound input.
    IPin* muxVideo = FirstFreePin(writer, PINDIR_INPUT);
    EXPECT_EQ(graph->Connect(videoOut, lyricIn), S_OK);
    EXPECT_EQ(graph->Connect(lyricOut, muxVideo), S_OK);

    IMediaControl* control = nullptr;
    IMediaEvent* events = nullptr;
    graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
    graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events));
    control->Run();
    int progress = 0;
    // 120 rounds of up to 500 ms bound the wait at one minute; without the bound, a graph that
    // stalls would hang the test.
    for (int round = 0; round < 120; ++round) {
        long code = 0;
        events->WaitForCompletion(500, &code);
        LONGLONG position = 0;
        writerSeeking->GetCurrentPosition(&position);
        // Progress is the writer's position in percent of the duration: 15,000,000 of 30,000,000
        // gives 50. The cast drops the fraction, so 99.9 counts as 99, and the check after the
        // loop accepts 99. The maximum keeps a lower reading from taking progress back.
        progress = std::max(progress, static_cast<int>(position * 100.0 / static_cast<double>(duration)));
        if (progress > 100 || code == EC_COMPLETE || code == EC_ERRORABORT || code == EC_USERABORT) {
            // An abort also ends the loop, and fails here. code starts at 0 in each round, so a
            // wait that merely timed out isn't taken for an ending.
            EXPECT_EQ(code, EC_COMPLETE);
            break;
        }
    }
    control->Stop();
    EXPECT_GE(progress, 99);
    EXPECT_EQ(drawn.load(), 60);
    // These references go before the file is decoded: pins and interfaces first, then the filters,
    // the graph last.
    for (IUnknown* item : std::initializer_list<IUnknown*>{videoOut, lyricIn, lyricOut, muxVideo, writerSeeking, control, events,
                                                           lyrics, video, audio, writer, graph}) {
        item->Release();
    }
    auto decoded = karvo::media::testing::DecodeWmv(output);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->audioCodec, "wmav2");
    EXPECT_EQ(decoded->videoCodec, "wmv2");
    EXPECT_EQ(decoded->frames.size(), 60u);
    // Frames are numbered from 0, so 59 is the last of the 60 and the end of the clip was not cut
    // off.
    EXPECT_EQ(decoded->frames.back().barcode, 59);
}
