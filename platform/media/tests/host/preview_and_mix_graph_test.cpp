// The preview dialog's graph (through a stand-in lyric filter, or without one) and the
// music-video mix graph, run to their ends.
#include <gtest/gtest.h>

#include <thread>

#include "graph/graph_fixture.h"
#include "host/graph_building.h"
#include "karvo/media/testing/callback_transform.h"
#include "karvo/media/testing/decoded_file.h"
#include "source/capture_devices.h"
#include "source/clips.h"

using karvo::media::testing::CallbackTransform;
using media_test::AddWriter;
using media_test::FirstFreePin;
using media_test::OutputPin;
using media_test::PlayerGraph;
using media_test::PlayerSettings;
using media_test::RendererOf;
using media_test::SurfaceRecorder;

namespace {
// This one handle is the graph manager's window, the video window's owner, its message drain and
// the target of event notices.
constexpr OAHWND kPreviewDialog = 0x2001;
}  // namespace

// The recorder is declared first so that its surface factory is in place before a graph is built
// and is removed only after the graph in each round is gone.
TEST(PreviewDialogGraph, TheRecordingPlaysThroughTheLyricFilterOrWithoutItAndStopsAtItsEnd) {
    SurfaceRecorder surfaces;
    PlayerSettings settings;
    media_test::ClipSpec spec;
    spec.frames = 10;
    spec.audio = true;
    const std::wstring video = media_test::Wide(Clip(spec));
    for (bool withLyrics : {true, false}) {
        SCOPED_TRACE(withLyrics ? "with lyrics" : "without lyrics");
        // These are declared ahead of the graph, so they are destroyed after it. The lyric
        // callback holds references to them and may run while the graph plays.
        std::mutex lock;
        std::vector<int> drawnOn;
        PlayerGraph graph(new CFGManagerPlayer(L"CFGManagerPlayer", nullptr, settings.map, kPreviewDialog));
        IBaseFilter* source = nullptr;
        ASSERT_EQ(graph.graph->AddSourceFilter(video.c_str(), L"VideoSrc", &source), S_OK);
        CallbackTransform* lyrics = nullptr;
        if (withLyrics) {
            // A frame whose barcode can't be read is stored as -1, so it shows up as a wrong entry
            // in the list and not as a gap.
            lyrics = CallbackTransform::Create([&](const karvo::media::FrameView& frame, REFERENCE_TIME) {
                std::lock_guard<std::mutex> guard(lock);
                drawnOn.push_back(karvo::media::testing::ReadBarcode(frame).value_or(-1));
            });
            graph.graph->AddFilter(lyrics, L"Lyric Filter");
            IPin* out = FirstFreePin(source, PINDIR_OUTPUT);
            IPin* in = FirstFreePin(lyrics, PINDIR_INPUT);
            EXPECT_EQ(graph.graph->Connect(out, in), S_OK);
            out->Release();
            in->Release();
            IPin* lyricOut = OutputPin(lyrics, 0);
            // The source's pin is already taken by the lyric filter, so rendering goes on from the
            // filter's output and the manager adds what is needed downstream.
            EXPECT_EQ(graph.graph->Render(lyricOut), S_OK);
            lyricOut->Release();
        } else {
            IPin* out = OutputPin(source, 0);
            EXPECT_EQ(graph.graph->Render(out), S_OK);
            out->Release();
        }
        graph.Finish(kPreviewDialog, kPreviewDialog, QRect(0, 0, 400, 400));
        graph.events->SetNotifyWindow(kPreviewDialog, 5148, 0);
        long left, top, width, height;
        // The picture is 4:3 and the client area 400 x 400. Full height would need 400 * 4 / 3 =
        // 533 px of width, so the width is held to 400 and the height becomes 300, placed at 200 -
        // 150 = 50 from the top.
        graph.basicVideo->GetDestinationPosition(&left, &top, &width, &height);
        EXPECT_EQ(QRect(left, top, width, height), QRect(0, 50, 400, 300));
        // The graph holds its own reference to a filter added to it, so the test's can go before
        // the run.
        source->Release();
        ASSERT_EQ(graph.control->Run(), S_OK);
        long code = 0;
        ASSERT_EQ(graph.events->WaitForCompletion(5000, &code), S_OK);
        EXPECT_EQ(code, EC_COMPLETE);
        // Not restarted: no pictures come after the end.
        const long presented = RendererOf(graph.graph)->PresentedCount();
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        EXPECT_EQ(RendererOf(graph.graph)->PresentedCount(), presented);
        // Closing stops the graph before the list is compared, so the callback isn't still adding
        // to it.
        graph.Close();
        if (lyrics) {
            std::lock_guard<std::mutex> guard(lock);
            // Ten frames numbered from 0 must each pass the filter once and in order.
            EXPECT_EQ(drawnOn, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
            lyrics->Release();
        }
    }
}

// The order of the build matters: the writer's first free input takes the sound, and only then
// does the same search yield the input for the video.
TEST(MixGraph, TheMusicVideoGetsTheWavesLengthAndTheVideoThroughTheLyricFilterAndReachesCompletion) {
    TempFolder folder;
    const std::string wav = folder.File("song.wav");
    media_test::WriteWav(wav, 44100, 2, 3 * 44100);   // 3 s
    media_test::ClipSpec spec;
    spec.width = 640;
    spec.height = 480;
    // In units of 100 ns this is 50 ms a frame, so 60 frames last 3 s, the same as the sound.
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
    // Windows error 2 is "file not found", and the call gives no filter to release.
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
    // Only the sound is connected so far, so the length the writer reports can come from nothing
    // but the wave file: 3 s * 10,000,000 units.
    ASSERT_EQ(writerSeeking->GetDuration(&duration), S_OK);
    EXPECT_EQ(duration, 30000000);

    IBaseFilter* video = nullptr;
    ASSERT_EQ(graph->AddSourceFilter(media_test::Wide(Clip(spec)).c_str(), L"VideoSrc", &video), S_OK);
    // Atomic because frames are counted while the graph runs and the test thread reads the total.
    std::atomic<int> drawn{0};
    CallbackTransform* lyrics = CallbackTransform::Create([&](const karvo::media::FrameView&, REFERENCE_TIME) { ++drawn; });
    graph->AddFilter(lyrics, L"Lyric Filter");
    IPin* videoOut = FirstFreePin(video, PINDIR_OUTPUT);
    IPin* lyricIn = FirstFreePin(lyrics, PINDIR_INPUT);
    IPin* lyricOut = FirstFreePin(lyrics, PINDIR_OUTPUT);
    // The sound input is connected by now, so the first free one is the video input.
    IPin* muxVideo = FirstFreePin(writer, PINDIR_INPUT);
    EXPECT_EQ(graph->Connect(videoOut, lyricIn), S_OK);
    EXPECT_EQ(graph->Connect(lyricOut, muxVideo), S_OK);

    IMediaControl* control = nullptr;
    IMediaEvent* events = nullptr;
    graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
    graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events));
    control->Run();
    int progress = 0;
    // At most 120 waits of 500 ms, so a graph that never ends holds the test for about a minute. A
    // wait that times out is expected, and its result is not checked.
    for (int round = 0; round < 120; ++round) {
        long code = 0;
        events->WaitForCompletion(500, &code);
        LONGLONG position = 0;
        writerSeeking->GetCurrentPosition(&position);
        // The writer's position as a percentage, so 15,000,000 of 30,000,000 gives 50. Keeping the
        // maximum stops a later, smaller position from lowering it.
        progress = std::max(progress, static_cast<int>(position * 100.0 / static_cast<double>(duration)));
        // Going past 100 percent also ends the loop, but the check below then fails unless
        // completion came in the same round.
        if (progress > 100 || code == EC_COMPLETE || code == EC_ERRORABORT || code == EC_USERABORT) {
            EXPECT_EQ(code, EC_COMPLETE);
            break;
        }
    }
    control->Stop();
    // The cast cuts off fractions, so a last position of 29,900,000 counts as 99.
    EXPECT_GE(progress, 99);
    EXPECT_EQ(drawn.load(), 60);
    // The graph is released last, and the output is decoded only after these references are given
    // up.
    for (IUnknown* item : std::initializer_list<IUnknown*>{videoOut, lyricIn, lyricOut, muxVideo, writerSeeking, control, events,
                                                           lyrics, video, audio, writer, graph}) {
        item->Release();
    }
    auto decoded = karvo::media::testing::DecodeWmv(output);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->audioCodec, "wmav2");
    EXPECT_EQ(decoded->videoCodec, "wmv2");
    EXPECT_EQ(decoded->frames.size(), 60u);
    // Sixty frames ending in number 59 show that the last source frame reached the file.
    EXPECT_EQ(decoded->frames.back().barcode, 59);
}
