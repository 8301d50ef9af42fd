// The blocking streams against a private daemon: playback paced by the sink and heard on
// its monitor, capture with its times, and streams that fail in bounded time when their
// device goes or the server stops answering.
#include "karvo/audio/pulse_stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include "karvo/audio/testing/pulse_daemon.h"

namespace karvo::audio {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

std::vector<int16_t> Tone(size_t frames, int channels, double hz, double amplitude, size_t from = 0) {
    std::vector<int16_t> samples(frames * static_cast<size_t>(channels));
    for (size_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            samples[f * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
                static_cast<int16_t>(amplitude * std::sin(2 * M_PI * hz * static_cast<double>(from + f) / 44100.0));
    return samples;
}

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// One daemon for the suite. A null sink that no stream holds wakes only every two
// seconds, so a new stream may wait that long to start; a stream kept open on each sink
// (fed nothing) keeps them awake, and the tests' own streams start at once.
class PulseStreams : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_daemon = new testing::PrivatePulseDaemon();
        if (!s_daemon->Start()) return;
        for (const char* sink : {testing::kSpeakersSink, testing::kHeadsetSink}) {
            s_awake.push_back(PulsePlaybackStream::Open(sink, {2, 44100}, {40, 5}, "keep awake"));
            if (s_awake.back()) s_awake.back()->StartPlaying(10s);
        }
    }
    static void TearDownTestSuite() {
        s_awake.clear();
        delete s_daemon;
        s_daemon = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_daemon->Running()) << s_daemon->Error(); }

    static testing::PrivatePulseDaemon* s_daemon;
    static std::vector<std::unique_ptr<PulsePlaybackStream>> s_awake;
    testing::PrivatePulseDaemon& m_daemon = *s_daemon;
};
testing::PrivatePulseDaemon* PulseStreams::s_daemon = nullptr;
std::vector<std::unique_ptr<PulsePlaybackStream>> PulseStreams::s_awake;

TEST_F(PulseStreams, PlaybackIsPacedByTheSinkAndHeardOnItsMonitor) {
    auto monitor = PulseCaptureStream::Open(std::string(testing::kHeadsetSink) + ".monitor", {1, 44100}, {10, 0}, "test monitor");
    ASSERT_NE(monitor, nullptr);
    auto playback = PulsePlaybackStream::Open(testing::kHeadsetSink, {2, 44100}, {40, 5}, "test playback");
    ASSERT_NE(playback, nullptr);
    ASSERT_TRUE(playback->StartPlaying(10s));
    std::vector<int16_t> block;
    auto start = Clock::now();
    size_t written = 0;
    std::vector<int16_t> heard;
    std::thread listener([&] {
        std::vector<int16_t> fragment(441);
        while (heard.size() < 22050) {
            int64_t at = 0;
            int n = monitor->Read(fragment.data(), fragment.size(), at);
            if (n < 0) return;
            EXPECT_LE(at, NowNs());
            heard.insert(heard.end(), fragment.begin(), fragment.begin() + n);
        }
    });
    bool writes = true;
    while (writes && written < 22050) {
        block = Tone(256, 2, 440, 12000, written);
        writes = playback->Write(block.data(), 256);
        written += 256;
    }
    if (!writes) playback.reset();   // the listener's reads end
    EXPECT_TRUE(writes);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    int64_t latency = writes ? playback->LatencyUs() : 0;
    listener.join();
    // Half a second of sound took half a second to write, less what the server holds queued.
    EXPECT_GT(seconds, 0.4);
    EXPECT_LT(seconds, 1.0);
    EXPECT_GT(latency, 10000);
    EXPECT_LT(latency, 80000);
    double energy = 0;
    for (size_t i = heard.size() / 2; i < heard.size(); ++i) energy += static_cast<double>(heard[i]) * heard[i];
    EXPECT_GT(std::sqrt(energy / static_cast<double>(heard.size() / 2)), 12000 / std::sqrt(2.0) * 0.8);
}

// The module that made a sink, from `pactl list short modules`.
std::optional<uint32_t> ModuleOfSink(testing::PrivatePulseDaemon& daemon, const std::string& sink) {
    std::optional<std::string> modules = daemon.Pactl({"list", "short", "modules"});
    if (!modules) return std::nullopt;
    size_t at = modules->find("sink_name=" + sink);
    if (at == std::string::npos) return std::nullopt;
    size_t line = modules->rfind('\n', at);
    return static_cast<uint32_t>(std::strtoul(modules->c_str() + (line == std::string::npos ? 0 : line + 1), nullptr, 10));
}

TEST_F(PulseStreams, AStreamOnARemovedSinkOrAStoppedServerFailsInBoundedTime) {
    auto playback = PulsePlaybackStream::Open(testing::kHeadsetSink, {2, 44100}, {40, 5}, "test playback");
    ASSERT_NE(playback, nullptr);
    ASSERT_TRUE(playback->StartPlaying(10s));
    std::vector<int16_t> block(512);
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(playback->Write(block.data(), 256));
    std::optional<uint32_t> module = ModuleOfSink(m_daemon, testing::kHeadsetSink);
    ASSERT_TRUE(module.has_value());
    ASSERT_TRUE(m_daemon.UnloadModule(*module));
    auto start = Clock::now();
    bool ok = true;
    while (ok && Clock::now() - start < 5s) ok = playback->Write(block.data(), 256);
    EXPECT_FALSE(ok) << "the chosen sink went: the stream fails";
    EXPECT_FALSE(playback->Alive());

    auto onDefault = PulsePlaybackStream::Open("", {2, 44100}, {40, 5}, "test playback");
    ASSERT_NE(onDefault, nullptr);
    ASSERT_TRUE(onDefault->StartPlaying(10s));
    ASSERT_TRUE(onDefault->Write(block.data(), 256));
    ASSERT_TRUE(m_daemon.Freeze());
    start = Clock::now();
    ok = true;
    while (ok) ok = onDefault->Write(block.data(), 256, 300ms);
    EXPECT_LT(Clock::now() - start, 3s) << "a server that stops answering fails the stream";
    m_daemon.Thaw();
    EXPECT_EQ(PulseCaptureStream::Open("karvo_no_such_source", {1, 44100}, {10, 0}, "test"), nullptr);
}

}  // namespace
}  // namespace karvo::audio
