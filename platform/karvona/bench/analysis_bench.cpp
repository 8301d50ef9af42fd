// The singing analysis: decimation, echo cancellation, YIN and the scorer over a voice
// with the speakers leaking into the microphone, and the echo path's delay estimator on
// the same signals. Ten seconds of 44.1 kHz input per iteration; the share of a core is
// the CPU time over ten seconds (36 ms: 0.36 %).
// Argument 0: without the echo canceller; 1: with it; 2: with it and the estimator.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "echo_path/echo_delay_estimator.h"
#include "score/scorer.h"
#include "score/voice_front_end.h"

namespace karvona {
namespace {

void AnalysisOfTenSeconds(benchmark::State& state) {
    const bool cancelEcho = state.range(0) != 0, estimate = state.range(0) == 2;
    constexpr int kFrames = 441000;
    std::vector<int16_t> mic(kFrames), reference(kFrames);
    double phase = 0;
    for (int n = 0; n < kFrames; ++n) {
        double t = n / 44100.0;
        double midi = 60 + 2 * std::floor(t * 2) + 0.3 * std::sin(2 * M_PI * 5.5 * t);
        phase += 2 * M_PI * 440 * std::pow(2.0, (midi - 69) / 12) / 44100;
        reference[n] = static_cast<int16_t>(4000 * std::sin(2 * M_PI * 196 * t) + 2000 * std::sin(2 * M_PI * 330 * t));
        mic[n] = static_cast<int16_t>(5000 * std::sin(phase) + 1500 * std::sin(2 * phase) + 0.3 * (n >= 300 ? reference[n - 300] : 0));
    }
    std::vector<MelodyNote> melody;
    for (int i = 0; i < 20; ++i) melody.push_back({i * 500000LL, i * 500000LL + 450000, static_cast<uint8_t>(60 + 2 * i), 90});
    VoiceFrontEnd frontEnd(cancelEcho);
    ScoreBoard board;
    Scorer scorer(board);
    EchoDelayEstimator estimator;
    PitchFrame frame;
    constexpr int kBlock = 256;
    for (auto _ : state) {
        frontEnd.Reset();
        estimator.Reset();
        scorer.Start(1, melody);
        for (int n = 0; n < kFrames; ++n)
            if (frontEnd.Push(mic[n], reference[n], {1, true, n * 100LL, 0, 441, 0.3f}, frame)) scorer.Add(frame);
        if (estimate)
            for (int n = 0; n + kBlock <= kFrames; n += kBlock) {
                estimator.AddReference(n, reference.data() + n, kBlock);
                estimator.AddMic(n, mic.data() + n, kBlock);
            }
        scorer.Finish();
        benchmark::DoNotOptimize(board.Pitch());
        benchmark::DoNotOptimize(estimator.Delay());
    }
}
BENCHMARK(AnalysisOfTenSeconds)->Arg(2)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace karvona
