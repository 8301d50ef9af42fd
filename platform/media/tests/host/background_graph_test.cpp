// The background video player's graphs in their shapes: a file, the slide show (preview
// and recording) and the camera (preview and recording), with a barcode source standing
// in for the slide show filter.
#include <gtest/gtest.h>

#include <thread>

#include "graph/graph_fixture.h"
#include "host/graph_building.h"
#include "karvo/media/testing/callback_transform.h"
#include "karvo/media/testing/decoded_file.h"
#include "source/capture_devices.h"
#include "source/clips.h"

using karvo::media::VideoRenderer;
using karvo::media::testing::SyntheticOptions;
using karvo::media::testing::SyntheticSource;
using media_test::AddWriter;
using media_test::Builtin;
using media_test::Connections;
using media_test::OutputPin;
using media_test::PlayerGraph;
using media_test::PlayerSettings;
using media_test::RendererOf;
using media_test::RunFor;
using media_test::RunUntilPresented;
using media_test::SurfaceRecorder;

namespace {

// Window handles are plain numbers in these tests. Host and dialog differ, so an assertion can
// tell the owner of the video surface from the window its messages drain to.
constexpr OAHWND kBackgroundHost = 0x1000;       // the static control that hosts the video
constexpr OAHWND kBackgroundDialog = 0x1001;
const QRect kBackgroundClient(0, 0, 640, 480);

// Holds a fake camera list for one scope. The destructor runs even when an ASSERT leaves the test
// early, so the override doesn't reach the next test in the process.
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
    PlayerGraph graph(new CFGManagerPlayer(L"CFGManagerPlayer", nullptr, settings.map, kBackgroundHost));
    // The exact code matters: MEDIA_S_PARTIAL_RENDER is a success code, so a SUCCEEDED check would
    // not show that one of the clip's streams was left without a renderer. The clip has sound, and
    // its picture does reach the surface below.
    EXPECT_EQ(graph.graph->RenderFile(media_test::Wide(Clip(spec)).c_str(), nullptr), MEDIA_S_PARTIAL_RENDER);
    graph.Finish(kBackgroundHost, kBackgroundDialog, QRect(0, 0, 1000, 400));
    EXPECT_EQ(graph.presenter, nullptr);
    ASSERT_NE(graph.seeking, nullptr);
    ASSERT_EQ(graph.events->SetNotifyWindow(kBackgroundDialog, 5148, 0), S_OK);
    auto surface = surfaces.Last();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->owner, kBackgroundHost);
    EXPECT_EQ(surface->window, QRect(0, 0, 1000, 400));
    // 320 x 240 in 1000 x 400: 533 wide, centred.
    long left, top, width, height;
    ASSERT_EQ(graph.basicVideo->GetDestinationPosition(&left, &top, &width, &height), S_OK);
    // The height limits the scale: 400 * 320 / 240 is 533 wide. The 467 columns left over are
    // split in two, 233.5 each, and the left edge comes out at 234.
    EXPECT_EQ(QRect(left, top, width, height), QRect(234, 0, 533, 400));
    OAHWND drain = 0;
    graph.videoWindow->get_MessageDrain(&drain);
    EXPECT_EQ(drain, kBackgroundDialog);

    ASSERT_EQ(graph.control->Run(), S_OK);
    VideoRenderer* renderer = RendererOf(graph.graph);
    ASSERT_NE(renderer, nullptr);
    // Waits at most 500 * 10 ms, 5 s, and leaves as soon as three pictures have arrived, so a slow
    // machine gets time without holding up a fast one.
    for (int wait = 0; wait < 500 && surface->pictures < 3; ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(surface->pictures.load(), 3);
    graph.Close();
    EXPECT_FALSE(surface->alive);
}

TEST(BackgroundGraph, AFileThatCannotRenderStillFinishesItsWindowSetUp) {
    PlayerSettings settings;
    TempFolder folder;
    // 2205 samples at 22050 Hz are 0.1 s of mono sound: a real file, but one with no picture to
    // render. The second path in the loop names a file that was not written.
    media_test::WriteWav(folder.File("song.wav"), 22050, 1, 2205);
    for (const std::string& path : {folder.File("song.wav"), folder.File("missing.wmv")}) {
        SCOPED_TRACE(path);
        PlayerGraph graph(new CFGManagerPlayer(L"CFGManagerPlayer", nullptr, settings.map, kBackgroundHost));
        // The two paths fail for different reasons, so the test asks for a failure and not for one
        // code.
        EXPECT_TRUE(FAILED(graph.graph->RenderFile(media_test::Wide(path).c_str(), nullptr)));
        graph.Finish(kBackgroundHost, kBackgroundDialog, kBackgroundClient);
        EXPECT_NE(graph.control, nullptr);
        EXPECT_NE(graph.events, nullptr);
        // The window interfaces come with a video renderer. With none in the graph they stay null,
        // while control and events are there and the graph can still run.
        EXPECT_EQ(graph.videoWindow, nullptr);
        EXPECT_EQ(graph.basicVideo, nullptr);
        EXPECT_EQ(graph.control->Run(), S_OK);
    }
}

TEST(BackgroundGraph, ASlideShowPreviewRendersThroughTheColourConverterTheGraphHolds) {
    SurfaceRecorder surfaces;
    PlayerSettings settings;
    PlayerGraph graph(new CFGManagerPlayer(L"CFGManagerPlayer", nullptr, settings.map, kBackgroundHost));
    SyntheticOptions options;   // 640 x 480 RGB24, as the slide show gives
    SyntheticSource* slides = SyntheticSource::Create(options);
    graph.graph->AddFilter(slides, L"ImagesSource");
    EXPECT_EQ(graph.graph->PrepareSourceFilter(slides), S_OK);
    IBaseFilter* colour = Builtin(CLSID_Colour);
    // The converter has to be in the graph before Render: a filter graph tries the filters it
    // already holds when it joins a pin to a renderer. The connections checked below show that it
    // was taken.
    graph.graph->AddFilter(colour, L"ColorSpace");
    IPin* output = ShowUtil::GetFirstPin(slides, PINDIR_OUTPUT);
    EXPECT_EQ(graph.graph->Render(output), S_OK);
    output->Release();
    graph.Finish(kBackgroundHost, kBackgroundDialog, kBackgroundClient);
    EXPECT_EQ(Connections(graph.graph), (std::set<std::wstring>{L"ImagesSource>ColorSpace", L"ColorSpace>Video Renderer"}));
    ASSERT_NE(surfaces.Last(), nullptr);
    RunUntilPresented(graph, 2);
    EXPECT_GE(RendererOf(graph.graph)->PresentedCount(), 2);
    graph.Close();
    colour->Release();
    slides->Release();
}

TEST(BackgroundGraph, ASlideShowRecordingFeedsTheWriterFromTheTeeAndThePreviewFromItsSecondOutput) {
    SurfaceRecorder surfaces;
    PlayerSettings settings;
    TempFolder folder;
    const std::string recording = folder.File("20240101-120000.wmv");
    {
        // The graph and the references to its filters go away inside this block, so the writer is
        // finished with the file before DecodeWmv opens it.
        PlayerGraph graph(new CFGManagerPlayer(L"CFGManagerPlayer", nullptr, settings.map, kBackgroundHost));
        SyntheticSource* slides = SyntheticSource::Create(SyntheticOptions{});
        graph.graph->AddFilter(slides, L"ImagesSource");
        graph.graph->PrepareSourceFilter(slides);
        IBaseFilter* tee = Builtin(CLSID_SmartTee);
        graph.graph->AddFilter(tee, L"SmartTee");
        IPin* output = ShowUtil::GetFirstPin(slides, PINDIR_OUTPUT);
        EXPECT_EQ(graph.graph->ConnectPinToFilter(output, tee), S_OK);
        output->Release();
        IBaseFilter* writer = AddWriter(graph.graph, recording, L"album_chs.prx");
        // OutputPin counts outputs only: 0 is the tee's capture output and 1 its preview output,
        // although the input comes before them in the filter's own pin order.
        IPin* capture = OutputPin(tee, 0);
        IPin* preview = OutputPin(tee, 1);
        EXPECT_EQ(graph.graph->ConnectPinToFilter(capture, writer), S_OK);
        IBaseFilter* colour = Builtin(CLSID_Colour);
        graph.graph->AddFilter(colour, L"ColorSpace");
        EXPECT_EQ(graph.graph->Render(preview), S_OK);
        graph.Finish(kBackgroundHost, kBackgroundDialog, kBackgroundClient);
        // The set also shows that the converter serves the preview branch alone; the writer takes
        // the slides straight from the tee.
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
    // One second at 20 pictures a second gives about 20. The range leaves room for the start and
    // the stop, and the upper bound catches a source that runs ahead of the clock.
    EXPECT_LE(decoded->frames.size(), 24u);
    EXPECT_EQ(decoded->frames.front().barcode, 0);
}

TEST(BackgroundGraph, TheCameraPreviewAndRecordingTakeTheChosenOrFirstBindingCamera) {
    SurfaceRecorder surfaces;
    FakeCameraList cameras("!Broken;Cam B");
    PlayerSettings settings;
    TempFolder folder;
    const std::string recording = folder.File("camera.wmv");
    for (bool record : {false, true}) {
        SCOPED_TRACE(record ? "recording" : "preview");
        IBaseFilter* camera = nullptr;
        // The chosen camera, index 0, is tried first; when it can't be had, the search takes the
        // first one that can. The ASSERT stops the test if neither gives a camera, since
        // everything below uses the pointer.
        if (FAILED(FindCaptureDeviceByIndex(0, &camera))) FindFirstCaptureDevice(&camera);
        ASSERT_NE(camera, nullptr);
        PlayerGraph graph(new CFGManagerCapture(L"CFGManagerCapture", nullptr, settings.map, kBackgroundHost));
        EXPECT_EQ(graph.graph->AddFilter(camera, L"Video Capture Device"), S_OK);
        graph.graph->PrepareSourceFilter(camera);
        IPin* output = ShowUtil::GetFirstPin(camera, PINDIR_OUTPUT);
        // Both stay null in the preview pass, and the release loop at the end skips them.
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
        graph.Finish(kBackgroundHost, kBackgroundDialog, kBackgroundClient);
        // Camera graphs send no events to a window: none was asked for.
        RunUntilPresented(graph, record ? 10 : 3);
        // RunUntilPresented gives up after 20 s without reporting it, so the count is checked
        // again here. The recording pass shows 10 pictures although the file needs just 3 frames,
        // which leaves room for pictures that share a slot.
        EXPECT_GE(RendererOf(graph.graph)->PresentedCount(), record ? 10 : 3);
        graph.Close();
        for (IUnknown* item : std::initializer_list<IUnknown*>{tee, writer, camera}) {
            if (item) item->Release();
        }
    }
    auto decoded = karvo::media::testing::DecodeWmv(recording);
    ASSERT_TRUE(decoded);
    // Each picture went to the writer before the preview, but the writer keeps one per
    // frame slot of its profile, so pictures a loaded machine delivered in a burst share one.
    EXPECT_GE(decoded->frames.size(), 3u);
    EXPECT_EQ(decoded->width, 640);
}

