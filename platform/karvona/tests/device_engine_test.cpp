// The engine on a real sound server: a private PulseAudio daemon with null sinks and
// sources, whose monitors the test records. Each test is one process with one daemon: a
// new stream on an idle null sink may wait up to two seconds to start, so the daemon is
// paid for once per process and kept awake by a silent stream on each sink.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "mix/wav_writer.h"
#include "karvo/audio/pulse_stream.h"
#include "karvo/audio/testing/pulse_daemon.h"
#include "song/kvs_writer.h"
#include "song_sketch.h"
#include "support/clock_speed.h"
#include "support/envelope_shift.h"
#include "support/stepped_engine.h"
#include "support/wait_until.h"

namespace karvona {
namespace {

using karvona::test::WaitUntil;

using namespace std::chrono_literals;
using karvo::audio::PulseCaptureStream;
using karvo::audio::PulsePlaybackStream;
namespace pulse_testing = karvo::audio::testing;
using Clock = std::chrono::steady_clock;

constexpr int kSpeakersIndex = 0;
constexpr int kHeadsetIndex = 1;

// Records a source (a sink's monitor) on a thread of its own, with the capture times.
class Recorder {
public:
    explicit Recorder(const std::string& source)
        : m_stream(PulseCaptureStream::Open(source, {1, 44100}, {10, 0}, "test recorder", 10s)) {
        if (m_stream) m_thread = std::thread([this] { Run(); });
    }
    ~Recorder() {
        m_quit = true;
        if (m_thread.joinable()) m_thread.join();
    }
    bool Open() const { return m_stream != nullptr; }

    // RMS (16-bit units) of what was captured between two moments.
    double Rms(int64_t fromNs, int64_t toNs) {
        std::lock_guard<std::mutex> hold(m_lock);
        double sum = 0;
        long n = 0;
        for (size_t i = 0; i < m_samples.size(); ++i)
            if (m_times[i] >= fromNs && m_times[i] < toNs) {
                sum += static_cast<double>(m_samples[i]) * m_samples[i];
                ++n;
            }
        return n == 0 ? 0 : std::sqrt(sum / static_cast<double>(n));
    }
    // The level of a steady sound: the median RMS of its 50 ms stretches, so a stretch
    // the loaded machine left silent (an underrun) does not pull it down.
    double SteadyRms(int64_t fromNs, int64_t toNs) {
        constexpr int64_t kStretchNs = 50000000;
        std::vector<double> levels;
        for (int64_t at = fromNs; at + kStretchNs <= toNs; at += kStretchNs)
            if (double level = Rms(at, at + kStretchNs); level > 0) levels.push_back(level);
        if (levels.empty()) return 0;
        std::nth_element(levels.begin(), levels.begin() + static_cast<long>(levels.size() / 2), levels.end());
        return levels[levels.size() / 2];
    }
    // When a sample above `threshold` was first captured after `fromNs`; -1 if none yet.
    int64_t FirstLoud(int64_t fromNs, int threshold) {
        std::lock_guard<std::mutex> hold(m_lock);
        for (size_t i = 0; i < m_samples.size(); ++i)
            if (m_times[i] >= fromNs && std::abs(m_samples[i]) > threshold) return m_times[i];
        return -1;
    }

private:
    void Run() {
        std::vector<int16_t> fragment(441);
        while (!m_quit) {
            int64_t at = 0;
            int n = m_stream->Read(fragment.data(), fragment.size(), at, 100ms);
            if (n < 0) return;
            std::lock_guard<std::mutex> hold(m_lock);
            for (int i = 0; i < n; ++i) {
                m_samples.push_back(fragment[static_cast<size_t>(i)]);
                m_times.push_back(at + static_cast<int64_t>(i) * 1000000000 / 44100);
            }
        }
    }

    std::unique_ptr<PulseCaptureStream> m_stream;
    std::thread m_thread;
    std::atomic<bool> m_quit{false};
    std::mutex m_lock;
    std::vector<int16_t> m_samples;   // guarded by m_lock
    std::vector<int64_t> m_times;     // guarded by m_lock
};

// A piano note every quarter second: onsets to line the voice up by.
std::string PianoSong(double seconds) {
    SongSketch sketch;
    sketch.Tempo(0, 120).Program(2, 0);
    for (int n = 0; n < static_cast<int>(seconds * 4); ++n) sketch.Note(2, sketch.Beats(n * 0.5), sketch.Beats(0.2), 60 + n % 7 * 2, 120);
    SongMeta meta;
    return WriteSongKvs(meta, sketch.Smf(), nullptr, nullptr);
}

// The stems of the take in the record folder: the voice (mono) and the music (stereo).
std::vector<int16_t> Stem(const TempFolder& folder, const char* kind) {
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        if (entry.path().filename().string().find(std::string("-") + kind + ".raw") != std::string::npos) {
            std::string bytes = FileText(entry.path());
            std::vector<int16_t> samples(bytes.size() / 2);
            std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
            return samples;
        }
    return {};
}

// An organ note that sounds without a break (one note: two would beat).
std::string OrganSong(double seconds) {
    SongSketch sketch;
    sketch.Tempo(0, 120).Program(2, 19);
    sketch.Note(2, 0, sketch.Beats(seconds * 2), 57, 90);
    SongMeta meta;
    return WriteSongKvs(meta, sketch.Smf(), nullptr, nullptr);
}

class EngineOnDevices : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_daemon.Start()) << m_daemon.Error();
        for (const char* sink : {pulse_testing::kSpeakersSink, pulse_testing::kHeadsetSink}) {
            // A daemon just started on a loaded machine may take its time to take a stream.
            m_awake.push_back(PulsePlaybackStream::Open(sink, {2, 44100}, {40, 5}, "keep awake", 10s));
            ASSERT_NE(m_awake.back(), nullptr);
            ASSERT_TRUE(m_awake.back()->StartPlaying(10s));
        }
    }
    void OpenEngine() {
        ASSERT_EQ(m_engine.Open(test::WriteDataFile(m_folder)), kOpened);
        m_engine.SetRecordFolder(m_folder.Path().string());
    }
    void Play(const std::string& song) { ASSERT_EQ(m_engine.PlayFromBuffer(song.data(), static_cast<int>(song.size())), 0); }
    std::string Monitor(const char* sink) { return std::string(sink) + ".monitor"; }

    pulse_testing::PrivatePulseDaemon m_daemon;
    std::vector<std::unique_ptr<PulsePlaybackStream>> m_awake;
    TempFolder m_folder;
    Engine m_engine{EngineMode::Threaded, AudioSettings{}};
};

TEST_F(EngineOnDevices, PlaysOnTheChosenSinkAtItsVolumeAndKeepsTheClockWhileTheSinkComesAndGoes) {
    Recorder headset(Monitor(pulse_testing::kHeadsetSink)), speakers(Monitor(pulse_testing::kSpeakersSink));
    ASSERT_TRUE(headset.Open() && speakers.Open());
    OpenEngine();
    m_engine.SetAudioId(kHeadsetIndex);
    std::this_thread::sleep_for(100ms);   // the output moves to the headset at the next block

    // A first song waits for the soundfont to load, and is stopped.
    std::string song = OrganSong(30);
    Play(song);
    m_engine.Stop();
    ASSERT_TRUE(WaitUntil([&] { return m_engine.PlayState() == kStopped; }));

    // From the play call to sound: by the song clock (what the device says it holds) and
    // by the sink's monitor (which adds the monitor's own way back).
    m_engine.MicInStart();
    ASSERT_EQ(m_engine.StartRecording(), 0);
    int64_t played = MonotonicNs();
    Play(song);
    ASSERT_TRUE(WaitUntil([&] { return m_engine.MidiTime() > 0; }));
    double clockMs = (MonotonicNs() - played) / 1e6;
    ASSERT_TRUE(WaitUntil([&] { return headset.FirstLoud(played, 0) > 0; }));
    double monitorMs = (headset.FirstLoud(played, 0) - played) / 1e6;
    RecordProperty("play_to_sound_clock_ms", std::to_string(clockMs));
    RecordProperty("play_to_sound_monitor_ms", std::to_string(monitorMs));
    std::printf("play call to sound: %.1f ms by the clock, %.1f ms on the monitor (buffer %d ms, block %.1f ms)\n", clockMs,
                monitorMs, m_engine.Config().outputLatencyMs, m_engine.Config().blockFrames * 1000.0 / 44100);

    // Its level follows the accompaniment volume; the other sink hears nothing.
    // Each level is read once the recorder has surely captured the whole stretch.
    auto levelFrom = [&](int64_t fromNs) {
        constexpr int64_t kStretchNs = 800000000, kCaptureSlackNs = 200000000;
        while (MonotonicNs() < fromNs + kStretchNs + kCaptureSlackNs) std::this_thread::sleep_for(10ms);
        return headset.SteadyRms(fromNs, fromNs + kStretchNs);
    };
    // Once the synthesizer's reverb has built up, the half level is set against the full
    // level before and after it.
    double fullBefore = levelFrom(MonotonicNs() + 1500000000);
    m_engine.SetVolume(50);
    double half = levelFrom(MonotonicNs() + 150000000);
    m_engine.SetVolume(100);
    double fullAfter = levelFrom(MonotonicNs() + 150000000);
    double full = std::sqrt(fullBefore * fullAfter);
    EXPECT_GT(full, 200);
    EXPECT_NEAR(20 * std::log10(half / full), -6.02, 0.5);
    EXPECT_LT(speakers.Rms(played, MonotonicNs()), 1.0);

    // The song clock keeps to the wall, and to the tempo.
    EXPECT_NEAR(test::ClockSpeedNear(m_engine, 1.0, 0.02, 3000ms), 1.0, 0.02);
    int64_t slowFrom = MonotonicNs();
    m_engine.SetTempo(50);
    std::this_thread::sleep_for(50ms);
    EXPECT_NEAR(test::ClockSpeedNear(m_engine, 0.5, 0.01, 2000ms), 0.5, 0.01);
    m_engine.SetTempo(100);
    // At half tempo the take took twice the frames for each moment of the song.
    double slowMs = (MonotonicNs() - slowFrom) / 1e6;

    // The headset is unplugged: its stream fails and the song waits, paused; the player
    // hears of the loss and says so.
    std::optional<std::string> modules = m_daemon.Pactl({"list", "short", "modules"});
    ASSERT_TRUE(modules.has_value());
    size_t entry = modules->find(std::string("sink_name=") + pulse_testing::kHeadsetSink);
    ASSERT_NE(entry, std::string::npos);
    size_t line = modules->rfind('\n', entry);
    uint32_t module = static_cast<uint32_t>(std::strtoul(modules->c_str() + (line == std::string::npos ? 0 : line + 1), nullptr, 10));
    m_awake.pop_back();
    ASSERT_TRUE(m_daemon.UnloadModule(module));
    EXPECT_TRUE(WaitUntil([&] { return m_engine.PlayState() == kPaused; }, 3s));
    m_engine.SetDeviceError(1);
    std::this_thread::sleep_for(50ms);   // the pause's 5 ms fade-out plays to its end
    int pausedAt = m_engine.MidiTime();
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(m_engine.MidiTime(), pausedAt);

    // The player chooses the speakers instead and restarts: the song goes on there.
    m_engine.SetAudioId(kSpeakersIndex);
    m_engine.SetDeviceError(0);
    int64_t restarted = MonotonicNs();
    EXPECT_EQ(m_engine.PausePlay(), kPlaying);
    m_engine.MicInStart();
    m_engine.MicOutPlay();
    m_engine.SetRecording(0);
    m_engine.StartRecording();
    EXPECT_TRUE(WaitUntil([&] { return speakers.FirstLoud(restarted, 100) > 0; }));
    std::this_thread::sleep_for(200ms);
    m_engine.PauseStop();
    std::this_thread::sleep_for(50ms);
    int songMs = m_engine.MidiTime() / 1024;
    m_engine.StopRecording();
    // The take holds the song from its start to where it stands, without a gap for the loss.
    m_engine.SetMixVoiceGain(0);
    std::string wav = m_folder.File("take.wav");
    ASSERT_EQ(m_engine.MixSave(wav), 0);
    ASSERT_TRUE(WaitUntil([&] { return m_engine.MixSaving() == 0; }));
    double takeMs = static_cast<double>(FileText(wav).size() - 44) / 4 / 44.1;
    // The clock of a paused song also stands a device latency behind the take.
    EXPECT_NEAR(takeMs, songMs + slowMs / 2, 80);
}

TEST_F(EngineOnDevices, TheMicrophoneIsRecordedBesideTheMusicAndHeardThroughTheMonitor) {
    // A loop-back microphone: what the speakers play, as a wave-in device of its own.
    ASSERT_TRUE(m_daemon.Pactl({"load-module", "module-remap-source", std::string("master=") + Monitor(pulse_testing::kSpeakersSink),
                                "source_name=karvo_loop", "source_properties=device.description=Loop"}).has_value());
    constexpr int kLoopIndex = 2;   // after the microphone and the line input
    OpenEngine();
    m_engine.SetAudioId(kSpeakersIndex);
    m_engine.SetAudioInId(kLoopIndex);
    m_engine.MicInStart();
    std::string song = PianoSong(10);
    Play(song);   // waits for the soundfont
    m_engine.Stop();
    ASSERT_TRUE(WaitUntil([&] { return m_engine.PlayState() == kStopped; }));

    // The microphone hears the song as it is played: the take puts it beside the music.
    ASSERT_EQ(m_engine.StartRecording(), 0);
    Play(song);
    int64_t singing = MonotonicNs();
    EXPECT_TRUE(WaitUntil([&] { return m_engine.MicAmplitude() > 100; }, 3s)) << "the meter reads the microphone";
    std::this_thread::sleep_for(std::chrono::nanoseconds(std::max<int64_t>(0, singing + 2000000000 - MonotonicNs())));
    m_engine.Stop();
    ASSERT_TRUE(WaitUntil([&] { return m_engine.PlayState() == kStopped; }));
    m_engine.StopRecording();
    std::vector<int16_t> voice = Stem(m_folder, "voice"), music = Stem(m_folder, "music");
    ASSERT_GT(voice.size(), 44100u);
    ASSERT_EQ(voice.size() * 2, music.size());
    int shiftMs = test::BestShiftMs(voice, music, 100);
    RecordProperty("voice_alignment_ms", std::to_string(shiftMs));
    std::printf("the voice lies %d ms from the music it was sung to\n", shiftMs);
    EXPECT_LE(std::abs(shiftMs), 40);

    // The monitor: a singer on the loop-back microphone, heard on the headset at the
    // monitor's gain (32 of 64: half).
    Recorder headset(Monitor(pulse_testing::kHeadsetSink)), speakers(Monitor(pulse_testing::kSpeakersSink));
    m_engine.SetAudioId(kHeadsetIndex);
    m_engine.MicSetVolume(32);
    m_engine.MicOutPlay();
    auto singer = PulsePlaybackStream::Open(pulse_testing::kSpeakersSink, {1, 44100}, {40, 5}, "singer", 10s);
    ASSERT_NE(singer, nullptr);
    ASSERT_TRUE(singer->StartPlaying(10s));
    // A second of singing; both sinks are measured well inside it.
    std::vector<int16_t> tone(441);
    int64_t from = 0, to = 0;
    for (int block = 0; block < 100; ++block) {
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 330 * static_cast<double>(block * 441 + static_cast<int>(i)) / 44100));
        ASSERT_TRUE(singer->Write(tone.data(), tone.size()));
        if (block == 30) from = MonotonicNs();
        if (block == 70) to = MonotonicNs();
    }
    double sung = speakers.SteadyRms(from, to), heard = headset.SteadyRms(from, to);
    EXPECT_GT(sung, 4000);
    EXPECT_NEAR(20 * std::log10(heard / sung), -6.02, 1.0);
    EXPECT_NEAR(m_engine.MicAmplitude(), 16000, 1600);
    // Another microphone (a silent one): the meter falls.
    m_engine.SetAudioInId(0);
    EXPECT_TRUE(WaitUntil([&] { return m_engine.MicAmplitude() == 0; }, 3s));
    m_engine.MicOutStop();

    // The test sound, in a format of its own, plays on the output it names until stopped.
    std::vector<int16_t> sound(22050 * 2);
    for (size_t i = 0; i < sound.size(); ++i) sound[i] = static_cast<int16_t>(9000 * std::sin(2 * M_PI * 500 * static_cast<double>(i) / 22050));
    WavFileWriter wav(1, 22050);
    ASSERT_TRUE(wav.Create(m_folder.File("DevSoundTest.wav")));
    ASSERT_TRUE(wav.Append(sound.data(), sound.size()));
    ASSERT_TRUE(wav.Finish(false));
    int64_t asked = MonotonicNs();
    EXPECT_EQ(m_engine.PlayWavDev(kSpeakersIndex, m_folder.File("DevSoundTest.wav"), 1), 0);
    EXPECT_TRUE(WaitUntil([&] { return speakers.FirstLoud(asked, 4000) > 0; }));
    std::this_thread::sleep_for(200ms);
    m_engine.StopWav();
    std::this_thread::sleep_for(200ms);
    int64_t stopped = MonotonicNs();
    std::this_thread::sleep_for(200ms);
    EXPECT_LT(speakers.Rms(stopped, MonotonicNs()), 100.0);
    EXPECT_EQ(m_engine.PlayWavDev(kSpeakersIndex, m_folder.File("missing.wav"), 1), -1);
}

}  // namespace
}  // namespace karvona
