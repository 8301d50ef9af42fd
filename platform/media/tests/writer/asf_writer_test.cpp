/*
 * Runs synthetic pictures and sound through the ASF writer filter and checks the files it leaves.
 * The first test uses a ready-made fixture writer; the others build a WriterGraph, name the output
 * file, connect source pins to the writer's named inputs and run the graph. Finished files are
 * read back with DecodeWmv, where each frame's barcode gives its place in the source, and some
 * also with ffprobe as a second opinion. Times are in units of 100 ns, so 10000000 is one second.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <chrono>
#include <thread>

#include "karvo/media/filter_graph.h"
#include "karvo/media/testing/decoded_file.h"
#include "karvo/media/testing/fixture_writer.h"
#include "karvo/media/wm_profile.h"
#include "karvo/text_codec.h"
#include "writer/ffprobe.h"
#include "writer/shipped_profiles.h"
#include "karvo/testing/temp_folder.h"

using karvo::media::testing::DecodeWmv;
using karvo::media::testing::FixtureOptions;
using karvo::media::testing::SyntheticSource;
using karvo::media::testing::WriteBarcodeWmv;
using media_test::Probe;
using media_test::Seconds;
using media_test::ShippedProfile;

namespace {

// A graph of a synthetic source and the writer, for the tests that drive it themselves.
struct WriterGraph {
    // Leaves a graph that holds both filters but has no connection and no output file; a test sets
    // those before Run. The graph, control and events pointers are interfaces of one object, and
    // writer, sink and config of another, each with its own reference to release.
    explicit WriterGraph(const karvo::media::testing::SyntheticOptions& options) {
        karvo::media::CreateFilterGraph(nullptr, IID_IGraphBuilder, reinterpret_cast<void**>(&graph));
        graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
        graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events));
        karvo::media::CreateBuiltin(CLSID_WMAsfWriter, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&writer));
        writer->QueryInterface(IID_IFileSinkFilter, reinterpret_cast<void**>(&sink));
        writer->QueryInterface(IID_IConfigAsfWriter2, reinterpret_cast<void**>(&config));
        source = SyntheticSource::Create(options);
        graph->AddFilter(source, L"Source");
        graph->AddFilter(writer, L"Mux");
    }
    // Stops the graph first, so that the filters are no longer streaming when their references go.
    // This also covers tests that return early on a failed ASSERT or never call Stop themselves.
    ~WriterGraph() {
        control->Stop();
        source->Release();
        config->Release();
        sink->Release();
        writer->Release();
        events->Release();
        control->Release();
        graph->Release();
    }
    // Looks the writer's input up by name and lets the graph connect output to it. FindPin hands
    // over a reference, which is released whether or not the connection succeeds. A name the
    // writer does not have gives E_FAIL.
    HRESULT ConnectTo(IPin* output, const wchar_t* input) {
        IPin* pin = nullptr;
        if (writer->FindPin(input, &pin) != S_OK) return E_FAIL;
        HRESULT hr = graph->Connect(output, pin);
        pin->Release();
        return hr;
    }
    IGraphBuilder* graph = nullptr;
    IMediaControl* control = nullptr;
    IMediaEvent* events = nullptr;
    IBaseFilter* writer = nullptr;
    IFileSinkFilter* sink = nullptr;
    IConfigAsfWriter2* config = nullptr;
    SyntheticSource* source = nullptr;
};

}  // namespace

TEST(AsfWriter, BarcodesReadBackInOrderAndFfprobeAgreesOnFramesAndDuration) {
    TempFolder folder;
    const std::string path = folder.File("barcodes.wmv");
    FixtureOptions options;
    options.source.frameDuration = 400000;   // 25 frames a second
    options.source.frameCount = 75;          // 3 s
    options.source.audio = true;
    ASSERT_EQ(WriteBarcodeWmv(path, options), S_OK);

    auto decoded = DecodeWmv(path);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->videoCodec, "wmv2");
    EXPECT_EQ(decoded->audioCodec, "wmav2");
    EXPECT_EQ(decoded->sampleRate, 44100);
    EXPECT_EQ(decoded->channels, 2);
    ASSERT_EQ(decoded->frames.size(), 75u);
    for (size_t i = 0; i < decoded->frames.size(); ++i) {
        EXPECT_EQ(decoded->frames[i].barcode, static_cast<int>(i));
        EXPECT_EQ(decoded->frames[i].start, static_cast<REFERENCE_TIME>(i) * 400000);
    }
    // A key frame every 2 s.
    EXPECT_TRUE(decoded->frames[0].key);
    // At 400000 a frame, 2 s is 50 frames, so frame 50 is the second key frame and frame 25 lies
    // midway between the two.
    EXPECT_TRUE(decoded->frames[50].key);
    EXPECT_FALSE(decoded->frames[25].key);
    // The sound starts with the video, give or take the encoder's 2048-sample lead.
    EXPECT_LE(std::llabs(decoded->audioStart), 470000);

    // ffprobe counts the frames itself, so a mistake shared by the writer and DecodeWmv would
    // still show. An entry it does not report reads as an empty string here and as -1000 from
    // Seconds, and so fails its check.
    auto video = Probe(path, "v");
    ASSERT_FALSE(video.empty()) << "ffprobe could not read the file";
    EXPECT_EQ(video["codec_name"], "wmv2");
    EXPECT_EQ(video["nb_read_frames"], "75");
    EXPECT_EQ(video["width"], "640");
    EXPECT_EQ(video["height"], "480");
    EXPECT_NEAR(Seconds(video, "start_time"), 0.0, 0.001);
    EXPECT_NEAR(Seconds(video, "duration"), 3.0, 0.04);   // within one frame
    auto audio = Probe(path, "a");
    EXPECT_EQ(audio["codec_name"], "wmav2");
    // The encoder's lead is 2048 / 44100 s, about 0.0464 s, which the tolerance rounds up. The
    // same bound in 100 ns units is the 470000 above.
    EXPECT_NEAR(Seconds(audio, "start_time"), 0.0, 0.047);
}

TEST(AsfWriter, WritesOnlyTheConnectedStreamsOfItsProfileInProfileOrder) {
    TempFolder folder;
    // The shipped music-video profile: its inputs are the sound first, then the video.
    IWMProfile* profile = ShippedProfile("album_1_chs_VGA.prx");
    ASSERT_NE(profile, nullptr);
    karvo::media::testing::SyntheticOptions options;
    options.frameCount = 20;
    options.width = 320;   // scaled to the profile's 640 x 480
    options.height = 240;
    options.bitCount = 32;
    options.audio = true;
    WriterGraph graph(options);
    // The profile decides the writer's inputs, so it is set before a pin is looked up. The test
    // gives up its own reference straight afterwards.
    ASSERT_EQ(graph.config->ConfigureFilterUsingProfile(profile), S_OK);
    profile->Release();
    IPin* first = nullptr;
    graph.writer->GetPin(0, &first);
    PIN_INFO info{};
    first->QueryPinInfo(&info);
    // QueryPinInfo adds a reference to the filter it reports; without this Release the writer
    // would outlive the graph.
    info.pFilter->Release();
    first->Release();
    EXPECT_EQ(std::wstring(info.achName), L"Audio Input 01");

    const std::string path = folder.File("video only.wmv");
    ASSERT_EQ(graph.sink->SetFileName(karvo::Utf8ToWide(path).c_str(), nullptr), S_OK);
    // Only the video input is connected, although the source offers sound and the profile has a
    // sound stream. The run must still complete and not wait for the missing input.
    ASSERT_EQ(graph.ConnectTo(graph.source->VideoPin(), L"Video Input 01"), S_OK);
    ASSERT_EQ(graph.control->Run(), S_OK);
    long code = 0;
    ASSERT_EQ(graph.events->WaitForCompletion(30000, &code), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    graph.control->Stop();

    auto decoded = DecodeWmv(path);
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->audioCodec.empty());   // the unconnected sound stream is left out
    EXPECT_EQ(decoded->width, 640);
    ASSERT_EQ(decoded->frames.size(), 20u);
    for (size_t i = 0; i < decoded->frames.size(); ++i) EXPECT_EQ(decoded->frames[i].barcode, static_cast<int>(i));
}

TEST(AsfWriter, ReportsTheUpstreamDurationAndHowFarItWrote) {
    TempFolder folder;
    karvo::media::testing::SyntheticOptions options;
    options.frameCount = 40;   // 2 s of sound
    options.video = false;
    options.audio = true;
    WriterGraph graph(options);
    graph.sink->SetFileName(karvo::Utf8ToWide(folder.File("sound.wmv")).c_str(), nullptr);
    ASSERT_EQ(graph.ConnectTo(graph.source->AudioPin(), L"Audio Input 01"), S_OK);
    IMediaSeeking* seeking = nullptr;
    graph.writer->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking));
    LONGLONG duration = 0;
    ASSERT_EQ(seeking->GetDuration(&duration), S_OK);
    // 40 frames of 500000 each. The figure is there before Run, so it comes from the connected
    // source and not from anything written.
    EXPECT_EQ(duration, 20000000);

    ASSERT_EQ(graph.config->SetParam(AM_CONFIGASFWRITER_PARAM_MULTIPASS, 1, 0), S_OK);
    DWORD value = 0;
    ASSERT_EQ(graph.config->GetParam(AM_CONFIGASFWRITER_PARAM_MULTIPASS, &value, nullptr), S_OK);
    EXPECT_EQ(value, 1u);
    // A parameter number the writer does not know is refused.
    EXPECT_EQ(graph.config->SetParam(9, 1, 0), E_INVALIDARG);

    ASSERT_EQ(graph.control->Run(), S_OK);
    long code = 0;
    ASSERT_EQ(graph.events->WaitForCompletion(30000, &code), S_OK);
    LONGLONG written = 0;
    seeking->GetCurrentPosition(&written);
    // After completion the writer's position equals the duration reported before the run.
    EXPECT_EQ(written, 20000000);
    // Without a clocked sink the graph's position is the writer's.
    IMediaSeeking* graphSeeking = nullptr;
    graph.graph->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&graphSeeking));
    LONGLONG position = 0;
    graphSeeking->GetCurrentPosition(&position);
    EXPECT_EQ(position, 20000000);
    graphSeeking->Release();
    seeking->Release();
}

TEST(AsfWriter, StopMidStreamLeavesAFileThatReadsBackAndAnUncreatableFileFailsTheRun) {
    TempFolder folder;
    karvo::media::testing::SyntheticOptions endless;
    endless.width = 320;
    endless.height = 240;
    {
        // The inner scope destroys the whole graph before the stopped file is read.
        WriterGraph graph(endless);
        IWMProfile* profile = ShippedProfile("album_chs.prx");
        ASSERT_EQ(graph.config->ConfigureFilterUsingProfile(profile), S_OK);
        profile->Release();
        graph.sink->SetFileName(karvo::Utf8ToWide(folder.File("stopped.wmv")).c_str(), nullptr);
        ASSERT_EQ(graph.ConnectTo(graph.source->VideoPin(), L"Video Input 01"), S_OK);
        IMediaSeeking* seeking = nullptr;
        graph.writer->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking));
        ASSERT_NE(seeking, nullptr);
        ASSERT_EQ(graph.control->Run(), S_OK);
        // Stopped once a few frames are in, however long a busy machine takes for them.
        LONGLONG written = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // With the default 500000 a frame the loop waits for 2000000, or 0.2 s of video, and looks
        // every 20 ms. If the deadline passes first, the loop simply ends and the frame count
        // check below decides.
        while (written < 4 * endless.frameDuration && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            seeking->GetCurrentPosition(&written);
        }
        seeking->Release();
        ASSERT_EQ(graph.control->Stop(), S_OK);
    }
    auto decoded = DecodeWmv(folder.File("stopped.wmv"));
    ASSERT_TRUE(decoded);
    // Asks for three frames although the loop waited for the time of four, which leaves some slack
    // at the cut.
    ASSERT_GT(decoded->frames.size(), 2u);
    for (size_t i = 0; i < decoded->frames.size(); ++i) EXPECT_EQ(decoded->frames[i].barcode, static_cast<int>(i));
    auto probe = Probe(folder.File("stopped.wmv"), "v");
    // Where the stop lands varies from run to run, so the two readers are compared with each other
    // and not with a fixed count.
    EXPECT_EQ(probe["nb_read_frames"], std::to_string(decoded->frames.size()));

    WriterGraph broken(endless);
    // The folder in this path does not exist. The test expects the failure from Run, when the file
    // is needed, and connects the pins as usual before that.
    broken.sink->SetFileName(karvo::Utf8ToWide(folder.File("missing/folder/out.wmv")).c_str(), nullptr);
    ASSERT_EQ(broken.ConnectTo(broken.source->VideoPin(), L"Video Input 01"), S_OK);
    EXPECT_TRUE(FAILED(broken.control->Run()));
    long code = 0;
    // After the failed Run no completion can arrive, so the wait reports the wrong state at once,
    // even with a timeout of 0.
    EXPECT_EQ(broken.events->WaitForCompletion(0, &code), MEDIA_E_WRONG_STATE);
}
