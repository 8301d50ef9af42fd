// The filters' speed per 640 x 480 frame: the lyric filter's Transform in steady state
// (and the allocations it makes), a line change that repaints a row's band cache, each
// slide transition, and the slide show's FillBuffer in a FadeIn step, the slowest.
#include <benchmark/benchmark.h>

#include <QFont>
#include <QGuiApplication>
#include <atomic>
#include <cstdlib>

#include "frame_lyric_canvas.h"
#include "karvo/media/mem_allocator.h"
#include "karvo/media/null_renderer.h"
#include "karvo/media/testing/synthetic_source.h"
#include "lyric_blend_filter.h"
#include "photo_slider_pin.h"
#include "slide_show_filter.h"

// Every allocation of the process is counted, so a benchmark can say how many its loop made.
extern "C" {
// glibc's own entry points. The counting versions below must forward to these, since calling
// malloc from malloc would never end.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
}
namespace {
// Set up at compile time, so it is ready for allocations made before any constructor has run.
// Relaxed order is enough, as only the number matters and nothing else is published through it.
std::atomic<long> g_allocations{0};
}
// Defined in the program itself, this takes the place of the library's malloc for the shared
// libraries too. free needs no counterpart here, because the blocks still come from glibc's heap.
extern "C" void* malloc(size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
extern "C" void* calloc(size_t count, size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
// Counts one for each call, even when the block grows where it is.
extern "C" void* realloc(void* pointer, size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(pointer, size);
}
extern "C" void* memalign(size_t alignment, size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_memalign(alignment, size);
}
extern "C" int posix_memalign(void** out, size_t alignment, size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    *out = __libc_memalign(alignment, size);
    // posix_memalign reports failure by its result, with zero for success.
    return *out ? 0 : 12;
}
// Counted inside memalign; adding here as well would count it twice.
extern "C" void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }

namespace {

using karvo::media::MediaType;

// The factor for the lyric times below: the line's end at 4000 is stored as 4,096,000.
constexpr int kMs = 1024;

// Makes a pool of one buffer of the given size, with alignment 1 and no prefix, and takes that
// buffer out. The caller owns both: it releases the sample first, then decommits and releases the
// allocator.
IMediaSample* MakeSample(IMemAllocator*& allocator, long size) {
    allocator = karvo::media::MemAllocator::Create();
    ALLOCATOR_PROPERTIES request{1, size, 1, 0}, actual{};
    allocator->SetProperties(&request, &actual);
    allocator->Commit();
    IMediaSample* sample = nullptr;
    allocator->GetBuffer(&sample, nullptr, nullptr, 0);
    return sample;
}

// One line of eight syllables of 500 ms each, the fourth from 1500 to 2000, so the wipe has
// somewhere to go during the whole 4 s. Both channels carry the same line.
CLyrics BenchPart() {
    CLyrics part;
    part.ColorType = L"Mail";
    part.Channels.resize(2);
    CLyricTrack upper;
    upper.TmBegin = 0;
    upper.TmEnd = 4000 * kMs;
    const wchar_t* syllables[] = {L"月", L"亮", L"代", L"表", L"我", L"的", L"心", L"啊"};
    for (int i = 0; i < 8; ++i) {
        upper.ScanTracks.emplace_back(i * 500 * kMs, (i + 1) * 500 * kMs, syllables[i]);
        upper.Txt += syllables[i];
    }
    CLyricTrack lower = upper;
    part.Channels[0].Tracks.push_back(upper);
    part.Channels[1].Tracks.push_back(lower);
    part.PlayCounts = {CPlayCount(0, 0, 4), CPlayCount(0, 100000 * kMs, 1)};
    return part;
}

// Measures Transform on one sample that is used again and again, called directly with no stream
// running. The pins are connected first so that the filter has a video format to work with.
void BM_LyricTransformSteady(benchmark::State& state) {
    HRESULT hr = S_OK;
    auto* filter = new CLyricBlendFilter(nullptr, &hr);
    filter->NonDelegatingAddRef();
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(30);
    QImage beat(80, 40, QImage::Format_ARGB32_Premultiplied);
    beat.fill(0xC0FF8000);
    filter->SetFont(&font);
    filter->SetBeatImage(&beat);
    filter->SetTitle(L"月亮代表我的心", L"邓丽君");
    CLyrics part = BenchPart();
    filter->AddLyrics(&part);

    karvo::media::testing::SyntheticOptions options;
    auto* source = karvo::media::testing::SyntheticSource::Create(options);
    IPin* output = nullptr;
    IPin* input = nullptr;
    source->GetPin(0, &output);
    filter->GetPin(0, &input);
    // After SkipWithError the timed loop makes no pass, but the code around it still runs, the
    // releases at the end included.
    if (FAILED(karvo::media::ConnectPins(output, input))) state.SkipWithError("cannot connect");

    IMemAllocator* allocator = nullptr;
    IMediaSample* sample = MakeSample(allocator, 640 * 480 * 3);
    REFERENCE_TIME start = 0;
    for (int warm = 0; warm < 3; ++warm) filter->Transform(sample);   // the band caches are painted once
    long allocations = 0;
    int64_t frame = 0;
    for (auto _ : state) {
        // 40 ms a frame through the 4 s line, over and over: the line stays, the wipe moves.
        start = (frame++ % 100) * 400000;
        // Sample times are in units of 100 ns, so 400,000 is 40 ms. Frame 99 starts at 3.96 s and
        // frame 100 is back at 0.
        REFERENCE_TIME stop = start + 400000;
        sample->SetTime(&start, &stop);
        const long before = g_allocations.load(std::memory_order_relaxed);
        {
            // The braces let go of the lock before the counter is read again; taking it is part of
            // the measured time.
            karvo::media::AutoLock lock(filter->ReceiveLock());
            filter->Transform(sample);
        }
        // Only what happened around Transform is added, so SetTime stays out of it. The counter is
        // the whole process's, so an allocation by another thread in that moment would be
        // included.
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
    }
    // frame has counted the loop's passes by now; 0.5 would mean one allocation every second
    // frame.
    state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(frame));
    // The sample goes back before its pool is closed, and the pins are parted before the filters
    // they belong to are let go.
    sample->Release();
    allocator->Decommit();
    allocator->Release();
    input->Disconnect();
    output->Disconnect();
    input->Release();
    output->Release();
    source->Release();
    filter->NonDelegatingRelease();
}
BENCHMARK(BM_LyricTransformSteady)->Unit(benchmark::kMillisecond);

void BM_LyricLineChange(benchmark::State& state) {
    std::vector<uint8_t> bytes(640 * 480 * 3, 0x40);
    const auto layout = *karvo::media::RgbLayoutOf(karvo::media::MakeRgbVideoType(640, 480, 24, 500000));
    // The view points into bytes, which must neither grow nor go away while the canvas is in use.
    const auto frame = *karvo::media::FrameView::Of(bytes.data(), bytes.size(), layout);
    FrameLyricCanvas canvas(frame);
    QFont qfont(QStringLiteral("宋体"));
    qfont.setPixelSize(30);
    const kvgdi::Font font(qfont);
    CRanerLyric renderer(kFilterOutlineAlpha);
    renderer.SetFont(&font);
    renderer.SetRect(kvgdi::Rect(0, 384, 640, static_cast<int>(font.GetHeight(96.0f) * 1.2f)));
    const std::wstring lines[] = {L"月亮代表我的心", L"你问我爱你有多深"};
    int64_t n = 0;
    // The index goes 0, 1, 0, 1, so each call draws another text than the call before it. With one
    // text alone the repaint would not be measured.
    for (auto _ : state) renderer.Draw(canvas, lines[n++ & 1], 2, 1, 0.5f);
}
BENCHMARK(BM_LyricLineChange)->Unit(benchmark::kMillisecond);

// A pattern that needs no picture file and is the same in every run, but differs with k. Byte 1000
// is 3000 >> 4 = 187 for k = 0 and 4000 >> 4 = 250 for k = 1; larger results wrap at 256.
std::vector<uint8_t> BenchPhoto(int k) {
    std::vector<uint8_t> bytes(kSlidePhotoBytes);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>((i * (k + 3)) >> 4);
    return bytes;
}

QImage PhotoView(std::vector<uint8_t>& bytes) {
    // The image uses the vector's memory without copying it, so the vector must outlive it and
    // keep its size. The row length is given because Qt would otherwise expect rows padded to 4
    // bytes.
    return QImage(bytes.data(), kSlidePhotoWidth, kSlidePhotoHeight, kSlidePhotoWidth * 3, QImage::Format_BGR888);
}

void BM_SlideTransition(benchmark::State& state, SlideTransition routine) {
    std::vector<uint8_t> work = BenchPhoto(0);
    std::vector<uint8_t> next = BenchPhoto(1);
    QImage workImage = PhotoView(work);
    const QImage nextImage = PhotoView(next);
    karvo::media::BitmapInfoHeader header;
    header.biWidth = kSlidePhotoWidth;
    header.biHeight = kSlidePhotoHeight;
    header.biBitCount = 24;
    // The work image is not restored between passes: each call starts from what the last one left
    // there, so no copying is timed.
    for (auto _ : state) routine(header, workImage, nextImage, 0.5f);
}
// The first name becomes the label, as in BM_SlideTransition/SlideFromTop, and the second is the
// function handed over as routine.
BENCHMARK_CAPTURE(BM_SlideTransition, SlideFromTop, SlideFromTop)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SlideTransition, WipeFromLeft, WipeFromLeft)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SlideTransition, BlindsVertical, BlindsVertical)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SlideTransition, FadeIn, FadeIn)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SlideTransition, BoxIn, BoxIn)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SlideTransition, CircleOut, CircleOut)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SlideTransition, CircleIn, CircleIn)->Unit(benchmark::kMillisecond);

void BM_SlideFillBufferFadeIn(benchmark::State& state) {
    HRESULT hr = S_OK;
    auto* filter = new CSlideShowFilter(nullptr, &hr);
    filter->NonDelegatingAddRef();
    std::vector<uint8_t> photos[3] = {BenchPhoto(0), BenchPhoto(1), BenchPhoto(2)};
    void* pointers[3] = {photos[0].data(), photos[1].data(), photos[2].data()};
    filter->EnableTransitions(1);
    filter->SetPhotos(3, pointers);
    auto* sink = karvo::media::NullRenderer::Create(false);
    IPin* output = nullptr;
    IPin* input = nullptr;
    filter->GetPin(0, &output);
    sink->GetPin(0, &input);
    if (FAILED(karvo::media::ConnectPins(output, input))) state.SkipWithError("cannot connect");
    auto* pin = static_cast<CPhotoSliderPin*>(output);
    IMemAllocator* allocator = nullptr;
    IMediaSample* sample = MakeSample(allocator, kSlidePhotoBytes);
    // Step 11 of the table fades: frames 881 to 959 draw FadeIn over the step's picture.
    auto seekIntoFade = [&] {
        // Only the start moves; NoPositioning leaves the stop as it is.
        LONGLONG position = 881 * CPhotoSliderPin::kFrameDuration;
        pin->SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
    };
    seekIntoFade();
    int inStep = 0;
    for (auto _ : state) {
        // inStep is 1 to 78 when a frame is filled, so from 881 the frames reach 881 + 77 = 958,
        // still inside the fade. The 79th pass seeks back first, with the clock stopped so the
        // seek is not timed.
        if (++inStep == 79) {
            state.PauseTiming();
            seekIntoFade();
            inStep = 1;
            state.ResumeTiming();
        }
        pin->FillBuffer(sample);
    }
    sample->Release();
    allocator->Decommit();
    allocator->Release();
    output->Disconnect();
    input->Disconnect();
    output->Release();
    input->Release();
    sink->Release();
    filter->NonDelegatingRelease();
}
BENCHMARK(BM_SlideFillBufferFadeIn)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Must come before the application is built, which reads it then. Without a display the
    // offscreen platform will do; a value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Has to live through all the benchmarks, since Qt's fonts need a running QGuiApplication.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
