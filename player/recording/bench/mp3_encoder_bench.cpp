// MP3 encoding speed: ten seconds of stereo music-like sound per iteration; the figure to
// read is the real-time factor.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "recording/mp3_encoder.h"

namespace {

void BM_EncodeBufferStereo(benchmark::State& state) {
    constexpr uint32_t kRate = 44100;
    constexpr size_t kFrames = kRate * 10;
    std::vector<int16_t> pcm(kFrames * 2);
    for (size_t i = 0; i < kFrames; ++i) {
        double t = static_cast<double>(i) / kRate;
        // The amplitudes add up to 0.6, so the left channel peaks below 0.6 * 30000 = 18000 and
        // the right below 15000. Neither can overflow 16 bits, and the channels differ in level.
        double v = 0.3 * std::sin(2 * M_PI * 220 * t) + 0.2 * std::sin(2 * M_PI * 331 * t) + 0.1 * std::sin(2 * M_PI * 1250 * t);
        pcm[2 * i] = static_cast<int16_t>(v * 30000);
        pcm[2 * i + 1] = static_cast<int16_t>(v * 25000);
    }
    std::string path = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/karvo-mp3-bench.mp3";
    CMp3Encoder encoder;
    for (auto _ : state) {
        // The length is in bytes: 441000 frames * 2 channels * 2 bytes = 1764000. Every iteration
        // encodes the same samples to the same path.
        bool ok = encoder.EncodeBuffer(pcm.data(), static_cast<uint32_t>(pcm.size() * 2), kRate, path);
        benchmark::DoNotOptimize(ok);
    }
    std::remove(path.c_str());
    // kIsRate divides the seconds of sound encoded by the measured time: 20 iterations in 4 s give
    // 200 / 4 = 50.
    state.counters["x_realtime"] = benchmark::Counter(10.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EncodeBufferStereo)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
