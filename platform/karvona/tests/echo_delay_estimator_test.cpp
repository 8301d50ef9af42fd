// The echo path's delay measured from the signals: a plucked accompaniment as the
// reference, and a microphone that hears it late and dulled, under a voice of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "echo_path/echo_delay_estimator.h"

namespace karvona {
namespace {

constexpr int kProbeRate = 44100;
constexpr int kProbeBlock = 256;

// Plucked notes at uneven times and pitches, as an accompaniment sounds.
std::vector<int16_t> Accompaniment(double seconds, unsigned seed) {
    std::vector<double> out(static_cast<size_t>(seconds * kProbeRate));
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> gap(0.12, 0.5), pitch(45, 75);
    for (double at = 0.05; at < seconds; at += gap(random)) {
        double hz = 440 * std::pow(2.0, (pitch(random) - 69) / 12);
        size_t first = static_cast<size_t>(at * kProbeRate);
        for (size_t n = first; n < out.size() && n < first + kProbeRate; ++n) {
            double t = static_cast<double>(n - first) / kProbeRate;
            out[n] += 4000 * std::exp(-6 * t) * (std::sin(2 * M_PI * hz * t) + 0.5 * std::sin(4 * M_PI * hz * t));
        }
    }
    std::vector<int16_t> pcm(out.size());
    for (size_t n = 0; n < out.size(); ++n) pcm[n] = static_cast<int16_t>(std::clamp(out[n], -32768.0, 32767.0));
    return pcm;
}

// A held, sung tone with a vibrato, in phrases of its own with a breath between.
double Voice(int64_t n) {
    double t = static_cast<double>(n) / kProbeRate;
    double inPhrase = std::fmod(t, 2.0);
    double envelope = std::clamp(std::min(inPhrase, 1.6 - inPhrase) / 0.03, 0.0, 1.0);
    double phase = 2 * M_PI * 330 * t + 0.3 * std::sin(2 * M_PI * 5.5 * t) * 330 / 5.5 * 0.017;
    return 3000 * envelope * (std::sin(phase) + 0.4 * std::sin(2 * phase));
}

struct Path {
    double delayMs;
    double gain;    // of the speakers in the microphone
    bool singer;
};

// Feeds `seconds` of reference and microphone in blocks; the microphone hears the
// reference through the path (late, dulled by a one-pole low-pass, scaled) plus the voice.
// `delayMs` may change from one stretch to the next.
void Feed(EchoDelayEstimator& estimator, const std::vector<int16_t>& reference, int64_t& at, double seconds, const Path& path) {
    const int64_t delay = std::llround(path.delayMs * kProbeRate / 1000);
    double dull = 0;
    std::vector<int16_t> mic(kProbeBlock);
    for (int64_t end = at + static_cast<int64_t>(seconds * kProbeRate); at < end; at += kProbeBlock) {
        for (int i = 0; i < kProbeBlock; ++i) {
            int64_t heard = at + i - delay;
            double speakers = heard >= 0 && heard < static_cast<int64_t>(reference.size()) ? reference[static_cast<size_t>(heard)] : 0;
            dull += 0.4 * (speakers - dull);
            double value = path.gain * dull + (path.singer ? Voice(at + i) : 0);
            mic[static_cast<size_t>(i)] = static_cast<int16_t>(std::clamp(value, -32768.0, 32767.0));
        }
        estimator.AddReference(at, reference.data() + at, kProbeBlock);
        estimator.AddMic(at, mic.data(), kProbeBlock);
    }
}

TEST(EchoDelayEstimator, FindsThePathsDelayUnderTheSingerAtAnyLevel) {
    const std::vector<int16_t> song = Accompaniment(7, 1);
    const Path paths[] = {{0, 0.5, false}, {150, 0.1, true}, {400, 1.0, true}, {400, 0.05, false}, {650, 0.3, true}, {-40, 0.5, true}};
    for (const Path& path : paths) {
        SCOPED_TRACE(testing::Message() << path.delayMs << " ms, gain " << path.gain << (path.singer ? ", singing" : ""));
        EchoDelayEstimator estimator;
        int64_t at = 0;
        Feed(estimator, song, at, 6, path);
        ASSERT_TRUE(estimator.Delay().has_value()) << "strength " << estimator.Strength();
        // The dulling low-pass adds about a sample.
        EXPECT_NEAR(*estimator.Delay(), path.delayMs * kProbeRate / 1000, 0.002 * kProbeRate);
    }
}

TEST(EchoDelayEstimator, FindsNoneWithoutTheSpeakersAndFollowsAPathThatChanges) {
    const std::vector<int16_t> song = Accompaniment(20, 2);
    EchoDelayEstimator estimator;
    int64_t at = 0;
    Feed(estimator, song, at, 6, {0, 0.0, true});   // headphones: only the singer
    EXPECT_FALSE(estimator.Delay().has_value()) << "strength " << estimator.Strength();

    Feed(estimator, song, at, 5, {150, 0.4, true});
    ASSERT_TRUE(estimator.Delay().has_value());
    EXPECT_NEAR(*estimator.Delay(), 150 * 44.1, 88);
    // A wireless speaker takes over: the estimate moves within seconds.
    Feed(estimator, song, at, 7, {380, 0.4, true});
    ASSERT_TRUE(estimator.Delay().has_value());
    EXPECT_NEAR(*estimator.Delay(), 380 * 44.1, 88);

    estimator.Reset();
    EXPECT_FALSE(estimator.Delay().has_value());
}

TEST(EchoDelayEstimator, AMovedPathIsNoticedWithinDecisionsAndAfterTheOutputRanDryFoundOnWhatCameAfter) {
    // A stalled machine let the output run dry, and the path is 60 ms longer after it.
    const std::vector<int16_t> song = Accompaniment(20, 3);
    for (bool forget : {false, true}) {
        SCOPED_TRACE(forget ? "told the output ran dry" : "not told");
        EchoDelayEstimator estimator;
        int64_t at = 0;
        Feed(estimator, song, at, 5, {150, 0.4, true});
        ASSERT_TRUE(estimator.Delay().has_value());
        EXPECT_EQ(estimator.MissedDecisions(), 0);
        if (forget) {
            estimator.Forget();
            ASSERT_TRUE(estimator.Delay().has_value()) << "the delay in use stays until another is found";
            EXPECT_NEAR(*estimator.Delay(), 150 * 44.1, 88);
        }
        // Each quarter second: whether the delay in use is still found, and the delay.
        double noticedAt = -1, movedAt = -1;
        for (double t = 0.25; t <= 6 && movedAt < 0; t += 0.25) {
            Feed(estimator, song, at, 0.25, {210, 0.4, true});
            if (noticedAt < 0 && estimator.MissedDecisions() >= 3) noticedAt = t;
            if (std::abs(*estimator.Delay() - 210 * 44.1) <= 88) movedAt = t;
        }
        ASSERT_GT(movedAt, 0) << "the new delay is found";
        if (forget) EXPECT_LE(movedAt, 1.5) << "learned from what came after the output ran dry alone";
        else EXPECT_TRUE(noticedAt > 0 && noticedAt < movedAt) << "noticed at " << noticedAt << " s, moved at " << movedAt << " s";
    }
}

}  // namespace
}  // namespace karvona
