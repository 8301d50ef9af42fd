// The prompt player on a private PulseAudio daemon, heard on the default sink's monitor: a
// prompt reaches the sink, a new sound ends the old one, every way of stopping silences
// it, and the player's end takes its threads and its stream with it.
#include "karvo/prompt/prompt_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

#include "karvo/audio/pulse_stream.h"
#include "karvo/audio/testing/pulse_daemon.h"
#include "karvo/prompt/key_test_prompts.h"
#include "karvo/testing/temp_folder.h"
#include "karvo/text_codec.h"
#include "wave_file.h"

namespace karvo::prompt {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kRate = 22050;
constexpr size_t kBlockFrames = 882;   // 40 ms
constexpr double kLowHz = 440;
constexpr double kHighHz = 880;
constexpr double kToneAmplitude = 12000;
// A tone is heard above this amplitude and absent below the lower mark; the other tone's
// leakage into a block stays far under it.
constexpr double kHeard = 4000;
constexpr double kAbsent = 800;

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

std::string WriteTone(const TempFolder& folder, const std::string& name, double hz, double seconds) {
    std::vector<uint8_t> samples;
    const auto frames = static_cast<size_t>(kRate * seconds);
    for (size_t i = 0; i < frames; ++i) {
        const auto value = static_cast<int16_t>(kToneAmplitude * std::sin(2 * M_PI * hz * static_cast<double>(i) / kRate));
        samples.push_back(static_cast<uint8_t>(value & 0xFF));
        samples.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
    }
    wave::RiffHeader riff;
    std::copy_n("RIFF", 4, riff.chunkId);
    std::copy_n("WAVE", 4, riff.formType);
    wave::WaveFormatRecord format;
    std::copy_n("fmt ", 4, format.chunkId);
    format.formatTag = 1;
    format.channels = 1;
    format.sampleRate = kRate;
    format.byteRate = kRate * 2;
    format.blockAlign = 2;
    format.bitsPerSample = 16;
    const std::string path = folder.File(name);
    EXPECT_TRUE(wave::WriteWaveFile(path, riff, format, samples));
    return path;
}

// The amplitude of one frequency in a block (a single DFT bin).
double ToneAmplitude(const std::vector<int16_t>& block, double hz) {
    double re = 0, im = 0;
    for (size_t i = 0; i < block.size(); ++i) {
        const double phase = 2 * M_PI * hz * static_cast<double>(i) / kRate;
        re += block[i] * std::cos(phase);
        im += block[i] * std::sin(phase);
    }
    return 2 * std::hypot(re, im) / static_cast<double>(block.size());
}

struct Heard {
    int64_t atNs = 0;   // when its first frame was captured
    double rms = 0;
    double low = 0;     // the two test tones' amplitudes
    double high = 0;
};

// What the default sink plays, heard on its monitor in 40 ms blocks.
class SinkListener {
public:
    SinkListener() {
        m_monitor = audio::PulseCaptureStream::Open(std::string(audio::testing::kSpeakersSink) + ".monitor",
                                                    {1, kRate}, {20, 0}, "prompt test monitor");
        if (m_monitor) m_thread = std::thread([this] { Listen(); });
    }
    ~SinkListener() {
        m_quit = true;
        if (m_thread.joinable()) m_thread.join();
    }
    bool Listening() const { return m_monitor != nullptr; }

    // The first block captured after `sinceNs` that satisfies the test, within the time-out.
    std::optional<Heard> WaitFor(const std::function<bool(const Heard&)>& test, int64_t sinceNs,
                                 std::chrono::milliseconds timeout = 10s) {
        std::unique_lock<std::mutex> guard(m_lock);
        std::optional<Heard> found;
        m_added.wait_for(guard, timeout, [&] {
            for (const Heard& block : m_blocks) {
                if (block.atNs > sinceNs && test(block)) {
                    found = block;
                    return true;
                }
            }
            return false;
        });
        return found;
    }
    // Every block captured from `fromNs` on, once blocks up to `toNs` have come.
    std::vector<Heard> Between(int64_t fromNs, int64_t toNs) {
        WaitFor([&](const Heard& block) { return block.atNs >= toNs; }, fromNs, 5s);
        std::lock_guard<std::mutex> guard(m_lock);
        std::vector<Heard> blocks;
        for (const Heard& block : m_blocks) {
            if (block.atNs >= fromNs && block.atNs <= toNs) blocks.push_back(block);
        }
        return blocks;
    }

private:
    void Listen() {
        std::vector<int16_t> block;
        std::vector<int16_t> fragment(kBlockFrames);
        int64_t blockStart = 0;
        while (!m_quit) {
            int64_t at = 0;
            const int n = m_monitor->Read(fragment.data(), kBlockFrames - block.size(), at, 200ms);
            if (n < 0) return;
            if (n == 0) continue;
            if (block.empty()) blockStart = at;
            block.insert(block.end(), fragment.begin(), fragment.begin() + n);
            if (block.size() < kBlockFrames) continue;
            double energy = 0;
            for (int16_t sample : block) energy += static_cast<double>(sample) * sample;
            Heard heard{blockStart, std::sqrt(energy / kBlockFrames), ToneAmplitude(block, kLowHz),
                        ToneAmplitude(block, kHighHz)};
            {
                std::lock_guard<std::mutex> guard(m_lock);
                m_blocks.push_back(heard);
            }
            m_added.notify_all();
            block.clear();
        }
    }

    std::unique_ptr<audio::PulseCaptureStream> m_monitor;
    std::thread m_thread;
    std::atomic<bool> m_quit{false};
    std::mutex m_lock;
    std::condition_variable m_added;
    std::vector<Heard> m_blocks;   // guarded by m_lock
};

bool LowHeard(const Heard& block) { return block.low > kHeard; }
bool HighHeard(const Heard& block) { return block.high > kHeard; }
bool Silent(const Heard& block) { return block.rms < kAbsent; }

size_t ThreadCount() {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

size_t StreamCount(audio::testing::PrivatePulseDaemon& daemon) {
    const std::string inputs = daemon.SinkInputs().value_or("");
    size_t count = 0;
    for (size_t at = inputs.find("Sink Input #"); at != std::string::npos; at = inputs.find("Sink Input #", at + 1)) ++count;
    return count;
}

// One daemon for the suite; a stream held open on the default sink keeps it awake (an
// idle null sink wakes only every two seconds), and a listener hears it throughout.
class PromptPlayerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_daemon = new audio::testing::PrivatePulseDaemon();
        if (!s_daemon->Start()) return;
        s_awake = audio::PulsePlaybackStream::Open(audio::testing::kSpeakersSink, {2, 44100}, {40, 5}, "keep awake");
        if (s_awake) s_awake->StartPlaying(10s);
    }
    static void TearDownTestSuite() {
        s_awake.reset();
        delete s_daemon;
        s_daemon = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(s_daemon->Running()) << s_daemon->Error();
        ASSERT_TRUE(m_listener.Listening());
        m_low = WriteTone(m_folder, "low.wav", kLowHz, 4);
        m_high = WriteTone(m_folder, "high.wav", kHighHz, 4);
    }

    // Plays the low tone and waits until the sink plays it.
    void PlayLowUntilHeard(PromptPlayer& player) {
        const int64_t asked = NowNs();
        ASSERT_TRUE(player.Play(m_low));
        ASSERT_TRUE(m_listener.WaitFor(LowHeard, asked));
    }

    static audio::testing::PrivatePulseDaemon* s_daemon;
    static std::unique_ptr<audio::PulsePlaybackStream> s_awake;
    TempFolder m_folder;
    SinkListener m_listener;
    std::string m_low;
    std::string m_high;
};
audio::testing::PrivatePulseDaemon* PromptPlayerTest::s_daemon = nullptr;
std::unique_ptr<audio::PulsePlaybackStream> PromptPlayerTest::s_awake;

TEST_F(PromptPlayerTest, KeyTestPromptIsHeardOnTheDefaultOutput) {
    const char* programFolder = std::getenv("KARVO_PROGRAM_DIR");
    ASSERT_NE(programFolder, nullptr) << "KARVO_PROGRAM_DIR is not set";
    PromptPlayer player;
    const int64_t asked = NowNs();
    EXPECT_EQ(PlayKeyTestPrompt(player, programFolder, 10), 0);
    EXPECT_TRUE(m_listener.WaitFor([](const Heard& block) { return block.rms > 1000; }, asked));
}

TEST_F(PromptPlayerTest, NewSoundEndsTheOldOne) {
    PromptPlayer player;
    PlayLowUntilHeard(player);
    // The Windows form of the path, as the programs build it.
    std::wstring high = Utf8ToWide(m_folder.Path().string()) + L"\\high.wav";
    const int64_t asked = NowNs();
    ASSERT_TRUE(player.PlaySound(high.c_str(), SND_ASYNC | SND_NODEFAULT));
    const std::optional<Heard> switched = m_listener.WaitFor(HighHeard, asked);
    ASSERT_TRUE(switched);
    // The block where the sound changed may hold both; every one after it only the new.
    for (const Heard& block : m_listener.Between(switched->atNs + 1, switched->atNs + 600'000'000)) {
        EXPECT_GT(block.high, kHeard);
        EXPECT_LT(block.low, kAbsent);
    }
}

TEST_F(PromptPlayerTest, EveryWayOfStoppingSilencesTheSoundAndTheNextSoundPlays) {
    const std::filesystem::path programFolder = m_folder.Path();
    const std::string notWave = m_folder.File("notes.txt");
    std::ofstream(notWave) << "not a wave file";
    std::filesystem::create_directory(m_folder.Path() / "folder.wav");
    const struct {
        const char* way;
        std::function<bool(PromptPlayer&)> stop;
        bool result;
    } cases[] = {
        {"Stop", [](PromptPlayer& p) { p.Stop(); return true; }, true},
        {"no sound", [](PromptPlayer& p) { return p.PlaySound(nullptr, SND_ASYNC | SND_NODEFAULT); }, true},
        {"purge", [](PromptPlayer& p) { return p.PlaySound(nullptr, SND_PURGE); }, true},
        {"purge naming a file", [&](PromptPlayer& p) { return p.PlaySound(L"high.wav", SND_PURGE); }, true},
        {"prompt -1", [&](PromptPlayer& p) { return PlayKeyTestPrompt(p, programFolder, -1) == 0; }, true},
        {"code of no prompt", [&](PromptPlayer& p) { return PlayKeyTestPrompt(p, programFolder, 99) == 0; }, true},
        {"missing prompt file", [&](PromptPlayer& p) { return PlayKeyTestPrompt(p, programFolder, 10) == 0; }, true},
        {"file that is no wave", [&](PromptPlayer& p) { return p.Play(notWave); }, false},
        {"folder", [&](PromptPlayer& p) { return p.Play(m_folder.Path() / "folder.wav"); }, false},
        {"missing file", [&](PromptPlayer& p) { return p.Play(m_folder.Path() / "none.wav"); }, false},
    };
    PromptPlayer player;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        PlayLowUntilHeard(player);
        const int64_t asked = NowNs();
        EXPECT_EQ(c.stop(player), c.result);
        // Stopped is a silence that lasts 300 ms: a shorter gap is a stream that a busy
        // machine let run dry for a moment, and the sound after it would be a stop not taken.
        bool held = false;
        for (int64_t from = asked; !held && from < asked + 2'000'000'000;) {
            const std::optional<Heard> quiet = m_listener.WaitFor(Silent, from, 2s);
            if (!quiet) break;
            const std::vector<Heard> after = m_listener.Between(quiet->atNs, quiet->atNs + 300'000'000);
            const auto loud = std::find_if(after.begin(), after.end(), [](const Heard& block) { return block.rms >= kAbsent; });
            held = loud == after.end();
            if (!held) from = loud->atNs + 1;
        }
        EXPECT_TRUE(held) << "the sound did not stop for good within two seconds";
    }
}

TEST_F(PromptPlayerTest, EndOfThePlayerTakesItsSoundThreadsAndStream) {
    const size_t threads = ThreadCount();
    const size_t streams = StreamCount(*s_daemon);
    int64_t ended = 0;
    {
        PromptPlayer player;
        player.Stop();   // nothing played yet: no thread is started for it
        EXPECT_EQ(ThreadCount(), threads);
        PlayLowUntilHeard(player);
        EXPECT_GT(ThreadCount(), threads);
        EXPECT_EQ(StreamCount(*s_daemon), streams + 1);
        ended = NowNs();
    }
    EXPECT_EQ(ThreadCount(), threads);
    EXPECT_TRUE(m_listener.WaitFor(Silent, ended, 2s));
    const auto deadline = Clock::now() + 5s;
    while (StreamCount(*s_daemon) != streams && Clock::now() < deadline) std::this_thread::sleep_for(20ms);
    EXPECT_EQ(StreamCount(*s_daemon), streams);
}

// A server that accepts but never answers holds the worker in the device's open; the
// caller is never held, and the player's end waits only for the sound layer's time-out.
TEST(PromptPlayerWithHungServer, NeitherPlayingNorTheEndWaitsOnTheServer) {
    audio::testing::PrivatePulseDaemon daemon;
    ASSERT_TRUE(daemon.Start()) << daemon.Error();
    TempFolder folder;
    const std::string tone = WriteTone(folder, "tone.wav", kLowHz, 1);
    ASSERT_TRUE(daemon.Freeze());
    auto start = Clock::now();
    {
        PromptPlayer player;
        EXPECT_TRUE(player.Play(tone));
        player.Stop();
        EXPECT_TRUE(player.Play(tone));
        EXPECT_LT(Clock::now() - start, 2 * audio::kPulseCallTimeout);
    }
    EXPECT_LT(Clock::now() - start, 5 * audio::kPulseCallTimeout);
    ASSERT_TRUE(daemon.Thaw());
}

}  // namespace
}  // namespace karvo::prompt
