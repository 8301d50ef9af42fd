// The recording side's speed on a four-minute take. The music video's render runs beside
// the ffmpeg program doing the same job on the same files (decode the take's video, scale
// it to 640 x 480, wmv2 at 1 Mbit/s and wmav2 at 128 kbit/s), each iteration one after the
// other, so both see the same machine; then the background cut to four minutes, the ring
// tone's MP3 of the four-minute mix and a 12-megapixel photo composed into an album
// picture. Figures to read: x_real_time (and render_over_program: below 1 the render is
// the faster), ms_per_photo. Pin it to the cores it may use, e.g. taskset -c 4,5.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cut_wmv_video.h"
#include "karvo/filters/lyric_overlay.h"
#include "karvo/lyric/lyrics_data.h"
#include "karvo/media/filter_graph.h"
#include "karvo/testing/run_process.h"
#include "karvo/testing/temp_folder.h"
#include "karvo/text_codec.h"
#include "kvcom/co_create.h"
#include "kvcom/plugin_module.h"
#include "recording/mp3_encoder.h"
#include "recording/photo_album.h"
#include "uikit/ocx_manager.h"
#include "wav_wmv_mix.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kTakeSeconds = 240;
constexpr int kRate = 44100;
constexpr long long kSecond = 10000000;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Processor seconds used so far, by this process or by its ended children.
double CpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A stereo mix that keeps the encoder busy: chords, a beat and a little noise.
std::vector<int16_t> TakeSamples() {
    std::vector<int16_t> pcm(static_cast<size_t>(kTakeSeconds) * kRate * 2);
    uint32_t noise = 12345;
    for (size_t i = 0; i < pcm.size() / 2; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double beat = std::exp(-8 * std::fmod(t, 0.5)) * std::sin(2 * M_PI * 60 * t);
        noise = noise * 1664525u + 1013904223u;
        const double v = 0.25 * std::sin(2 * M_PI * 220 * t) + 0.15 * std::sin(2 * M_PI * 277.2 * t) +
                         0.12 * std::sin(2 * M_PI * 329.6 * t) + 0.3 * beat + 0.03 * ((noise >> 16) / 32768.0 - 1);
        pcm[2 * i] = static_cast<int16_t>(v * 26000);
        pcm[2 * i + 1] = static_cast<int16_t>(v * 22000);
    }
    return pcm;
}

void WriteWav(const std::string& path, const std::vector<int16_t>& pcm) {
    auto put32 = [](std::ofstream& out, uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [](std::ofstream& out, uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    std::ofstream out(path, std::ios::binary);
    const auto dataBytes = static_cast<uint32_t>(pcm.size() * 2);
    out.write("RIFF", 4);
    put32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);
    put16(out, 2);
    put32(out, kRate);
    put32(out, kRate * 4);
    put16(out, 4);
    put16(out, 16);
    out.write("data", 4);
    put32(out, dataBytes);
    out.write(reinterpret_cast<const char*>(pcm.data()), dataBytes);
}

// A line in each row every eight seconds, sung word by word, so that the filter draws and
// wipes lyrics for the whole take.
void WriteLyrics(const std::string& path) {
    CLyricsData document;
    document.SongName = L"Benchmark";
    document.SingerName = L"Karvo";
    CLyrics part;
    part.ColorType = L"Mail";
    part.Channels.resize(2);
    for (int start = 4; start + 8 <= kTakeSeconds; start += 8) {
        for (int row = 0; row < 2; ++row) {
            CLyricTrack line;
            line.Txt = row == 0 ? L"跟着旋律一起唱 sing along" : L"把这首歌唱给你 for you";
            const int sung = start + 4 * row;
            line.TmBegin = (start * 1000 - 500) * 1024;
            line.TmEnd = (start + 8) * 1000 * 1024;
            for (int word = 0; word < 4; ++word)
                line.ScanTracks.emplace_back((sung * 1000 + word * 1000) * 1024, (sung * 1000 + word * 1000 + 900) * 1024,
                                             line.Txt.substr(static_cast<size_t>(word) * 3, 3));
            part.Channels[static_cast<size_t>(row)].Tracks.push_back(line);
        }
    }
    part.PlayCounts = {CPlayCount(0, 0, 4), CPlayCount(0, kTakeSeconds * 1000 * 1024, 0)};
    document.Parts.push_back(part);
    document.SaveFile(karvo::Utf8ToWide(path));
}

// The take as the render finds it: its mix, its video cut from a background clip to the
// mix's length, its lyrics; the program folder with the profile and the lyric module.
class Take {
public:
    Take() {
        const fs::path program = kvcom::ProgramFolder();
        fs::create_directories(program / "Record");
        fs::copy_file(fs::path(KARVO_MEDIA_PROFILES) / "album_1_chs_VGA.prx", program / "Record/album_1_chs_VGA.prx",
                      fs::copy_options::overwrite_existing);
        std::ofstream(m_folder.File("ocx.xml"))
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OCX>\n  <ITEM NAME=\"LyricBlendFilter\" PATH=\"LyricBlendFilter.so\" GUIID=\""
            << kvcom::GuidToString(CLSID_LyricBlendFilter) << "\"/>\n</OCX>\n";
        m_components.Load(karvo::Utf8ToWide(m_folder.File("ocx.xml")));
        m_pcm = TakeSamples();
        WriteWav(File("take.wav"), m_pcm);
        WriteLyrics(File("take.lyr"));
        // A bigger background than the video, as clips from elsewhere are: the render scales it.
        m_ok = karvo::testing::RunProcess({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                           "testsrc2=size=1280x720:rate=20:duration=30", "-c:v", "wmv2", "-b:v", "4M",
                                           "-f", "asf", File("hd.wmv")},
                                          std::chrono::minutes(2))
                   .value_or(karvo::testing::ProcessResult{})
                   .exitCode == 0;
    }

    std::string File(const char* name) const { return m_folder.File(name); }
    std::wstring Wide(const char* name) const { return karvo::Utf8ToWide(File(name)); }
    const std::vector<int16_t>& Pcm() const { return m_pcm; }
    bool Ok() const { return m_ok; }

    // The shipped background clip (640 x 480), or the bigger one.
    static std::string Background(int which) {
        return which == 0 ? std::string(KARVO_PROGRAM_DIR) + "/Data/Wmv/MV/Default.wmv" : The().File("hd.wmv");
    }
    static const Take& The() {
        static const Take take;
        return take;
    }

private:
    TempFolder m_folder;
    COcxManager m_components;
    std::vector<int16_t> m_pcm;
    bool m_ok = false;
};

void BM_RenderBesideFfmpegProgram(benchmark::State& state) {
    const Take& take = Take::The();
    if (!take.Ok() || FAILED(CutWmvVideo(karvo::Utf8ToWide(Take::Background(static_cast<int>(state.range(0)))),
                                         take.Wide("take.wmv"), kTakeSeconds * kSecond))) {
        state.SkipWithError("no take");
        return;
    }
    double rendering = 0, program = 0, renderingCpu = 0, programCpu = 0;
    for (auto _ : state) {
        auto started = Clock::now();
        double cpu = CpuSeconds(RUSAGE_SELF);
        WavWmvMix job(take.Wide("take.wmv"), take.Wide("take.wav"), take.Wide("take.lyr"), take.Wide("End.wmv"), 0, L"微软雅黑");
        job.Run();
        const double ours = SecondsSince(started);
        renderingCpu += CpuSeconds(RUSAGE_SELF) - cpu;
        if (job.GetProgress() != 100) state.SkipWithError("the render failed");

        started = Clock::now();
        cpu = CpuSeconds(RUSAGE_CHILDREN);
        const auto result = karvo::testing::RunProcess(
            {"ffmpeg", "-v", "error", "-y", "-i", take.File("take.wmv"), "-i", take.File("take.wav"), "-map", "0:v", "-map",
             "1:a", "-vf", "scale=640:480", "-c:v", "wmv2", "-b:v", "1000k", "-g", "40", "-c:a", "wmav2", "-b:a", "128k",
             "-f", "asf", take.File("program.wmv")},
            std::chrono::minutes(10));
        const double theirs = SecondsSince(started);
        programCpu += CpuSeconds(RUSAGE_CHILDREN) - cpu;
        if (!result || result->exitCode != 0) state.SkipWithError("the ffmpeg program failed");
        state.SetIterationTime(ours + theirs);
        rendering += ours;
        program += theirs;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["render_x_real_time"] = kTakeSeconds * n / rendering;
    state.counters["program_x_real_time"] = kTakeSeconds * n / program;
    state.counters["render_over_program"] = rendering / program;
    // Processor seconds per second of the take: what the threads cost in all.
    state.counters["render_cpu_per_s"] = renderingCpu / (kTakeSeconds * n);
    state.counters["program_cpu_per_s"] = programCpu / (kTakeSeconds * n);
}
BENCHMARK(BM_RenderBesideFfmpegProgram)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);

void BM_CutBackgroundToFourMinutes(benchmark::State& state) {
    const Take& take = Take::The();
    const std::wstring background = karvo::Utf8ToWide(Take::Background(0));
    for (auto _ : state) {
        if (FAILED(CutWmvVideo(background, take.Wide("cut.wmv"), kTakeSeconds * kSecond))) state.SkipWithError("the cut failed");
    }
    state.counters["x_real_time"] = benchmark::Counter(kTakeSeconds * static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CutBackgroundToFourMinutes)->Unit(benchmark::kMillisecond);

void BM_RingToneOfFourMinutes(benchmark::State& state) {
    const Take& take = Take::The();
    CMp3Encoder encoder;
    for (auto _ : state) {
        if (!encoder.EncodeBuffer(take.Pcm().data(), static_cast<uint32_t>(take.Pcm().size() * 2), kRate, take.File("ring.mp3")))
            state.SkipWithError("the encoding failed");
    }
    state.counters["x_real_time"] = benchmark::Counter(kTakeSeconds * static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RingToneOfFourMinutes)->Unit(benchmark::kMillisecond);

// A 4000 x 3000 photo with detail everywhere, as a camera's JPEG.
void BM_ComposeTwelveMegapixelPhoto(benchmark::State& state) {
    const Take& take = Take::The();
    const std::string photo = take.File("photo.jpg");
    if (!fs::exists(photo)) {
        QImage image(4000, 3000, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                row[x] = qRgb((x * 7 + y) & 0xFF, static_cast<int>(128 + 100 * std::sin(x * 0.01)), (x ^ y) & 0xFF);
        }
        image.save(QString::fromStdString(photo), "JPG", 90);
    }
    const std::wstring program = karvo::Utf8ToWide(KARVO_PROGRAM_DIR);
    for (auto _ : state) {
        RecordBackground background(640, 480, program);
        if (!ComposeAlbumPhoto(background, karvo::Utf8ToWide(photo), take.Wide("album.bmp"))) state.SkipWithError("not composed");
    }
    state.counters["ms_per_photo"] = benchmark::Counter(static_cast<double>(state.iterations()) / 1000.0,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ComposeTwelveMegapixelPhoto)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication application(argc, argv);
    karvo::media::RegisterMediaClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
