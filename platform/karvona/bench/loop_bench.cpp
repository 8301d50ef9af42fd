// The engine's whole real-time work (built, not run by CI): every stage of a block with
// a song at the voice cap, the microphone through the monitor's room effect, a take
// recording, the mix of an earlier take playing and the analysis tap; first one block
// at a time on a stepped engine, then the threaded engine at real time on the null
// device, as a share of one core.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "bench_songs.h"
#include "engine/engine.h"
#include "karvo/testing/temp_folder.h"

namespace karvona {
namespace {

// The engine's data file in the folder, naming the sound font.
std::string WriteDataFile(const TempFolder& folder, const char* soundFont) {
    std::filesystem::create_directories(folder.Path() / "Data");
    const std::string path = folder.File("Data/Halvern-Lite.dat");
    std::ofstream(path) << "KarvonaData 1\nsoundfont=" << soundFont << "\n";
    return path;
}

class ToneMic final : public MicFeed {
public:
    void Fill(int16_t* mono, int frames) override {
        for (int i = 0; i < frames; ++i, ++m_n) mono[i] = static_cast<int16_t>(6000 * std::sin(2 * M_PI * 220 * static_cast<double>(m_n) / 44100));
    }

private:
    long m_n = 0;
};

// Everything on: the mic and the monitor through the KTV room, an earlier take's mix
// playing, a new take recording the heavy song.
void StartEverything(Engine& engine, const std::string& song, const std::string& folder) {
    engine.SetRecordFolder(folder);
    engine.MicInStart();
    engine.MicOutPlay();
    engine.MicSetRoomMode(6);
    engine.Tap().SetEnabled(true);
    engine.StartRecording();
    engine.PlayFromBuffer(song.data(), static_cast<int>(song.size()));
}

void WholeBlock(benchmark::State& state, const char* soundFont) {
    if (!std::filesystem::exists(soundFont)) {
        state.SkipWithError("soundfont not installed");
        return;
    }
    TempFolder folder;
    Engine engine(EngineMode::Stepped);
    engine.Open(WriteDataFile(folder, soundFont));
    ToneMic mic;
    engine.SetMicFeed(&mic);
    std::string song = HeavySong(60);
    StartEverything(engine, song, folder.Path().string());
    engine.Step(3 * kSampleRate);
    engine.StopRecording();
    engine.MixPlay();
    engine.StartRecording();
    engine.Step(kSampleRate);
    const int block = engine.Config().blockFrames;
    double cpu = 0, audio = 0;
    for (auto _ : state) {
        double start = ThreadCpuSeconds();
        engine.Step(block);
        cpu += ThreadCpuSeconds() - start;
        audio += static_cast<double>(block) / kSampleRate;
    }
    state.counters["core_percent"] = 100.0 * cpu / audio;
    state.counters["block_us"] = 1e6 * cpu / (audio * kSampleRate / block);
}
BENCHMARK_CAPTURE(WholeBlock, AtFullPolyphony_TimGM6mb, kTimGM6mb)->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK_CAPTURE(WholeBlock, AtFullPolyphony_FluidR3, kFluidR3)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// The threaded engine, paced by the clock: every thread of the process, over wall time.
void RealTimeLoop(benchmark::State& state, const char* soundFont) {
    if (!std::filesystem::exists(soundFont)) {
        state.SkipWithError("soundfont not installed");
        return;
    }
    TempFolder folder;
    AudioSettings devices;
    devices.backend = AudioSettings::Backend::Null;
    Engine engine(EngineMode::Threaded, devices);
    engine.Open(WriteDataFile(folder, soundFont));
    std::string song = HeavySong(60);
    StartEverything(engine, song, folder.Path().string());
    std::this_thread::sleep_for(std::chrono::seconds(2));
    engine.StopRecording();
    engine.MixPlay();
    engine.StartRecording();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        double cpuStart = ProcessCpuSeconds();
        auto wallStart = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(5));
        cpu += ProcessCpuSeconds() - cpuStart;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    }
    state.counters["core_percent"] = 100.0 * cpu / wall;
    engine.Shutdown(500);
}
BENCHMARK_CAPTURE(RealTimeLoop, AtFullPolyphony_TimGM6mb, kTimGM6mb)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(RealTimeLoop, AtFullPolyphony_FluidR3, kFluidR3)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace karvona
