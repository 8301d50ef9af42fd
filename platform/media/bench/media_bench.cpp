// The media layer's speed: YUV conversion plus wmv2 encoding per 640 x 480 frame, a
// whole synthetic music-video mix (source -> in-place drawing -> WMV writer), decoding
// wmv2 into bottom-up BGR24, seeking, and the video renderer's hand-off and paint.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "ffmpeg/media_input.h"
#include "ffmpeg/wmv_file_writer.h"
#include "karvo/media/filter_graph.h"
#include "karvo/media/testing/barcode.h"
#include "karvo/media/testing/callback_transform.h"
#include "karvo/media/testing/synthetic_source.h"
#include "karvo/media/video_surface.h"
#include "karvo/media/wm_profile.h"
#include "karvo/text_codec.h"

namespace {

using namespace karvo::media;

// Each call makes a new directory and returns a path inside it; the file itself is not created.
// Callers clean up by removing the parent directory of the path.
std::string TempFile(const char* name) {
    std::string pattern = (std::filesystem::temp_directory_path() / "karvo-bench-XXXXXX").string();
    // mkdtemp replaces the X characters in the string's own buffer, which is why the pattern is a
    // mutable local.
    return std::string(mkdtemp(pattern.data())) + "/" + name;
}

// Moving pictures with detail everywhere, so the encoder has real work: a drifting
// pattern under the barcode.
std::vector<std::vector<uint8_t>> MovingFrames(const RgbLayout& layout, int count) {
    std::vector<std::vector<uint8_t>> frames(static_cast<size_t>(count), std::vector<uint8_t>(layout.imageSize));
    for (int n = 0; n < count; ++n) {
        auto view = *FrameView::Of(frames[static_cast<size_t>(n)].data(), layout.imageSize, layout);
        for (int y = 0; y < layout.height; ++y) {
            uint8_t* row = view.Row(y);
            for (int x = 0; x < layout.width; ++x) {
                // The waves stay between 28 and 228, so the cast to a byte does not wrap; at x =
                // 0, n = 5 the value is 128 + 100 sin(1), stored as 212. Adding 4 n shifts this
                // wave four pixels per frame.
                row[3 * x] = static_cast<uint8_t>(128 + 100 * std::sin((x + 4 * n) * 0.05));
                // This term does wrap, by the mask: x = 100, y = 64, n = 60 gives 100 + 180 = 280,
                // stored as 24.
                row[3 * x + 1] = static_cast<uint8_t>((x * y / 64 + 3 * n) & 0xFF);
                row[3 * x + 2] = static_cast<uint8_t>(128 + 100 * std::cos((y - 2 * n) * 0.07));
            }
        }
    }
    return frames;
}

void BM_YuvConversionAndWmv2At1MbitPerFrame(benchmark::State& state) {
    // Times are in units of 100 ns, so 500000 is 50 ms a frame, or 20 frames a second.
    RgbLayout layout = *RgbLayoutOf(MakeRgbVideoType(640, 480, 24, 500000));
    // The pictures are made before the timed loop, so drawing the pattern does not count as
    // encoding time.
    auto frames = MovingFrames(layout, 40);
    WmvFileWriter file;
    int stream = file.AddVideo(MakeVideoStream(640, 480, 500000), layout);
    std::string path = TempFile("encode.wmv");
    if (FAILED(file.Open(path))) {
        state.SkipWithError("cannot open the file");
        return;
    }
    int64_t n = 0;
    for (auto _ : state) {
        auto& bytes = frames[static_cast<size_t>(n % 40)];
        auto view = *FrameView::Of(bytes.data(), bytes.size(), layout);
        // The pictures repeat after 40 but the time stamps keep rising: n = 41 writes picture 1
        // again at 2.05 s.
        benchmark::DoNotOptimize(file.WriteVideo(stream, view, n * 500000));
        ++n;
    }
    // Finishing the file falls outside the loop and is not part of the time per frame.
    file.Finish();
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_YuvConversionAndWmv2At1MbitPerFrame)->Unit(benchmark::kMillisecond);

void BM_WholeSyntheticMix(benchmark::State& state) {
    const int seconds = 10;
    testing::SyntheticOptions options;
    // Ten seconds at 20 frames a second make 200 frames, matching the 500000 frame duration in the
    // writer's profile.
    options.frameCount = seconds * 20;
    options.audio = true;
    QImage band(640, 100, QImage::Format_ARGB32_Premultiplied);
    // The fill stores this value as the raw pixel. It is valid premultiplied colour because no
    // channel exceeds the alpha of 160.
    band.fill(qRgba(40, 40, 120, 160));
    double totalSeconds = 0;
    for (auto _ : state) {
        std::string path = TempFile("mix.wmv");
        IGraphBuilder* graph = nullptr;
        CreateFilterGraph(nullptr, IID_IGraphBuilder, reinterpret_cast<void**>(&graph));
        IBaseFilter* writer = nullptr;
        CreateBuiltin(CLSID_WMAsfWriter, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&writer));
        IWMProfile* profile = nullptr;
        CreateWmProfile({MakeAudioStream(44100, 2), MakeVideoStream(640, 480, 500000)}, &profile);
        IConfigAsfWriter* config = nullptr;
        writer->QueryInterface(IID_IConfigAsfWriter, reinterpret_cast<void**>(&config));
        config->ConfigureFilterUsingProfile(profile);
        IFileSinkFilter* sink = nullptr;
        writer->QueryInterface(IID_IFileSinkFilter, reinterpret_cast<void**>(&sink));
        sink->SetFileName(karvo::Utf8ToWide(path).c_str(), nullptr);
        auto* source = testing::SyntheticSource::Create(options);
        // What the lyric filter does to each frame: a translucent band blended in.
        auto* lyrics = testing::CallbackTransform::Create([&band](const FrameView& frame, REFERENCE_TIME) {
            BlendPremultiplied(frame, QPoint(0, 380), band, band.rect());
        });
        graph->AddFilter(source, L"VideoSrc");
        graph->AddFilter(lyrics, L"Lyric Filter");
        graph->AddFilter(writer, L"Mux");
        IPin* audioIn = nullptr;
        IPin* videoIn = nullptr;
        writer->FindPin(L"Audio Input 01", &audioIn);
        writer->FindPin(L"Video Input 01", &videoIn);
        graph->Connect(source->AudioPin(), audioIn);
        // The transform's input is connected before its output, since an in-place output pin
        // refuses every type until the input has one.
        graph->Connect(source->VideoPin(), lyrics->InputPin());
        graph->Connect(lyrics->OutputPin(), videoIn);
        IMediaControl* control = nullptr;
        IMediaEvent* events = nullptr;
        graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
        graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events));
        // The clock covers Run, the wait and Stop. Building the graph and deleting the file are
        // left out, which is why the benchmark reports its time by hand.
        auto started = std::chrono::steady_clock::now();
        control->Run();
        long code = 0;
        // The wait gives up after two minutes; code then differs from EC_COMPLETE and the run is
        // marked as an error below.
        events->WaitForCompletion(120000, &code);
        control->Stop();
        double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        state.SetIterationTime(elapsed);
        totalSeconds += elapsed;
        if (code != EC_COMPLETE) state.SkipWithError("the mix did not complete");
        // All interfaces are released, the graph last, before the output directory is removed.
        for (IUnknown* item : std::initializer_list<IUnknown*>{events, control, audioIn, videoIn, lyrics, source, sink, config,
                                                                profile, writer, graph}) {
            item->Release();
        }
        std::filesystem::remove_all(std::filesystem::path(path).parent_path());
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["x_real_time"] = seconds * iterations / totalSeconds;
    state.counters["ms_per_frame"] = 1000.0 * totalSeconds / (iterations * options.frameCount);
}
// The count is fixed at three because each iteration encodes a whole ten-second mix.
BENCHMARK(BM_WholeSyntheticMix)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// A 640 x 480 wmv2 clip of moving pictures, 25 frames a second, a key frame every 2 s.
class MovingClip {
public:
    MovingClip() {
        RgbLayout layout = *RgbLayoutOf(MakeRgbVideoType(640, 480, 24, 400000));
        auto frames = MovingFrames(layout, 50);
        m_path = TempFile("moving.wmv");
        WmvFileWriter file;
        int stream = file.AddVideo(MakeVideoStream(640, 480, 400000), layout);
        // Leaving early keeps m_ok false, so readers of the clip report an error instead of timing
        // a broken file.
        if (stream < 0 || FAILED(file.Open(m_path))) return;
        for (int n = 0; n < kFrames; ++n) {
            // Fifty distinct pictures are cycled five times to fill the 250 frames; at 40 ms each
            // that makes 10 s.
            auto& bytes = frames[static_cast<size_t>(n % 50)];
            file.WriteVideo(stream, *FrameView::Of(bytes.data(), bytes.size(), layout), n * 400000);
        }
        m_ok = SUCCEEDED(file.Finish());
    }
    ~MovingClip() { std::filesystem::remove_all(std::filesystem::path(m_path).parent_path()); }
    static constexpr int kFrames = 250;   // 10 s
    bool ok() const { return m_ok; }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
    bool m_ok = false;
};

const MovingClip& TheClip() {
    // Encoded once, on first use, and shared by the benchmarks that read it; its directory is
    // removed when the program exits. ClipReader triggers this in its constructor, ahead of the
    // timed loops.
    static MovingClip clip;
    return clip;
}

// A reader of the clip's video and a bottom-up BGR24 frame to decode into.
struct ClipReader {
    ClipReader() : layout(*RgbLayoutOf(MakeRgbVideoType(640, 480, 24, 400000))), bytes(layout.imageSize) {
        // The checks run in order and stop at the first failure. A null input is how the
        // benchmarks learn that there is nothing to read.
        if (!TheClip().ok() || FAILED(MediaInput::OpenFile(TheClip().path(), &input)) || FAILED(input->Select(StreamKind::Video))) {
            input.reset();
        }
    }
    HRESULT Next() {
        DecodedTimes times;
        return input->ReadVideo(*FrameView::Of(bytes.data(), bytes.size(), layout), &times);
    }
    // Declared before bytes because members are initialised in this order and the buffer takes its
    // size from the layout.
    RgbLayout layout;
    std::vector<uint8_t> bytes;
    std::unique_ptr<MediaInput> input;
};

void BM_DecodeWmv2ToBottomUpBgr24PerFrame(benchmark::State& state) {
    ClipReader reader;
    if (!reader.input) {
        state.SkipWithError("no clip");
        return;
    }
    for (auto _ : state) {
        // At the end of the clip the reader rewinds with the timer paused, then decodes with it
        // running, so this iteration also times a picture.
        if (reader.Next() != S_OK) {
            state.PauseTiming();
            reader.input->Seek(0);
            state.ResumeTiming();
            reader.Next();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeWmv2ToBottomUpBgr24PerFrame)->Unit(benchmark::kMillisecond);

// A seek and the first picture after it, from 4 s into the clip.
void SeekAndFirstPicture(benchmark::State& state, REFERENCE_TIME target) {
    ClipReader reader;
    if (!reader.input) {
        state.SkipWithError("no clip");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        // Each round starts from the same place: 40000000 units of 100 ns is 4 s, and one picture
        // is decoded there untimed so the decoder is already in use when the measured seek begins.
        reader.input->Seek(40000000);
        reader.Next();
        state.ResumeTiming();
        reader.input->Seek(target);
        // Reading the picture belongs to the measurement, since a seek may leave much of its work
        // to the next read.
        benchmark::DoNotOptimize(reader.Next());
    }
}
void BM_SeekToZero(benchmark::State& state) { SeekAndFirstPicture(state, 0); }
// With key frames 2 s apart, 3 s lies midway between two of them, so frames ahead of the target
// must be decoded first; the seek to zero lands on a key frame.
void BM_SeekToThreeSeconds(benchmark::State& state) { SeekAndFirstPicture(state, 30000000); }
BENCHMARK(BM_SeekToZero)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeekToThreeSeconds)->Unit(benchmark::kMillisecond);

void BM_RendererHandOff640x480(benchmark::State& state) {
    RgbLayout layout = *RgbLayoutOf(MakeRgbVideoType(640, 480, 24, 400000));
    auto frames = MovingFrames(layout, 1);
    VideoPicture picture;
    picture.Configure(640, 480, 3);
    const FrameView frame = *FrameView::Of(frames[0].data(), frames[0].size(), layout);
    // The same picture is handed over each time and nothing paints it, so this measures Present
    // alone.
    for (auto _ : state) picture.Present(frame);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RendererHandOff640x480)->Unit(benchmark::kMicrosecond);

// A new picture each time, handed off and painted, as in playback.
void BM_RendererPaint640x480Into1067x800(benchmark::State& state) {
    RgbLayout layout = *RgbLayoutOf(MakeRgbVideoType(640, 480, 24, 400000));
    auto frames = MovingFrames(layout, 1);
    VideoPicture picture;
    picture.Configure(640, 480, 3);
    const FrameView frame = *FrameView::Of(frames[0].data(), frames[0].size(), layout);
    // Scaling 640 x 480 by 5/3 gives about 1067 x 800, so the window keeps the picture's 4:3
    // shape.
    QImage window(1067, 800, QImage::Format_RGB32);
    for (auto _ : state) {
        picture.Present(frame);
        // The painter is created and destroyed in each round, so its setup counts towards the time
        // along with the hand-off.
        QPainter painter(&window);
        picture.Paint(painter, window.rect());
    }
}
BENCHMARK(BM_RendererPaint640x480Into1067x800)->Unit(benchmark::kMillisecond);

}  // namespace
