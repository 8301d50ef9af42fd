// The speakers in the microphone, on a real sound path: each engine plays on a null sink
// whose monitor reaches the engine's microphone through a loopback module of 0, 150 or
// 400 ms, with the engine's stream at a quiet, a middle or a loud level at the speakers.
// A singer (a voice played into the same sink, so it reaches the microphone with the
// speakers' sound, in time with what the singer hears) is silent, sings the melody, then
// sings it four semitones off; a fourth engine hears the singer alone (headphones). The
// engines of one delay run side by side on one private daemon.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "karvo/audio/pulse_stream.h"
#include "karvo/audio/testing/pulse_daemon.h"
#include "karvo/audio/wave_devices.h"
#include "song/kvs_writer.h"
#include "song_sketch.h"
#include "support/envelope_shift.h"
#include "support/stepped_engine.h"
#include "support/sung_melody.h"
#include "support/wait_until.h"

namespace karvona {
namespace {

using namespace std::chrono_literals;
using karvona::test::WaitUntil;
namespace pulse_testing = karvo::audio::testing;

// Three seconds of plucked piano, then the flute guide over it: eight notes of 0.75 s.
constexpr double kMelodyStartSeconds = 3.0;
const std::vector<test::SungNote>& LeakMelody() {
    static const std::vector<test::SungNote> notes = [] {
        std::vector<test::SungNote> out;
        const int pitches[] = {64, 67, 69, 67, 64, 62, 60, 62};
        for (int i = 0; i < 8; ++i) out.push_back({kMelodyStartSeconds + 0.75 * i, 0.7, pitches[i], 90});
        return out;
    }();
    return notes;
}

std::string LeakSong() {
    SongSketch sketch;
    sketch.Tempo(0, 120).Program(1, 73).Program(2, 0);
    for (const test::SungNote& n : LeakMelody())
        sketch.Note(1, sketch.Beats(n.startSeconds * 2), sketch.Beats(n.seconds * 2), n.note, 110);
    const int chord[] = {48, 55, 52, 60, 57, 53, 50, 59};
    for (int half = 0; half < 38; ++half) sketch.Note(2, sketch.Beats(half * 0.5), sketch.Beats(0.45), chord[half % 8], 70 + half % 3 * 15);
    SongMeta meta;
    meta.melody1 = 1;
    return WriteSongKvs(meta, sketch.Smf(), nullptr, nullptr);
}

struct Level {
    const char* name;
    double gain;   // the engine's stream at the speakers, linear
};
constexpr Level kLeakLevels[] = {{"quiet", 0.1}, {"middle", 0.35}, {"loud", 1.0}};

enum class Singing { Silent, OnKey, OffKey };
constexpr int64_t kOutOfStepFrames = 882;   // 20 ms
constexpr double kOffKeySemitones = 4;

// The singer: a stream into the speakers' sink that sings a song's melody where the
// engine's clock says the song is heard, so both reach the microphone together. Like a
// singer, it keeps to what it hears: should the song be heard later (a machine busy with
// other tests let the output run dry), it goes back in step.
class LeakSinger {
public:
    LeakSinger(Engine& engine, const std::string& sink)
        : m_engine(engine), m_stream(karvo::audio::PulsePlaybackStream::Open(sink, {1, 44100}, {150, 10}, "singer", 10s)) {}
    ~LeakSinger() { Stop(); }
    bool Start() {
        if (m_stream == nullptr || !m_stream->StartPlaying(10s)) return false;
        m_thread = std::thread([this] { Run(); });
        return true;
    }
    void Stop() {
        m_quit = true;
        if (m_thread.joinable()) m_thread.join();
    }
    // The next song: sung as asked once it is heard.
    void Sing(Singing singing) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_melody.reset();
        if (singing != Singing::Silent)
            m_melody = std::make_unique<test::SungMelody>(LeakMelody(), singing == Singing::OffKey ? kOffKeySemitones : 0);
        m_synced = false;
    }
    void Hush() {
        std::lock_guard<std::mutex> hold(m_lock);
        m_melody.reset();
    }

private:
    void Run() {
        std::vector<int16_t> block(441);
        while (!m_quit) {
            {
                std::lock_guard<std::mutex> hold(m_lock);
                std::fill(block.begin(), block.end(), 0);
                int songTime = m_engine.MidiTime();
                if (m_melody && m_engine.PlayState() == kPlaying && songTime > 0) {
                    // What is written now is heard a stream latency from now.
                    int64_t due = std::llround((songTime / 1024.0 + m_stream->LatencyUs() / 1000.0) * 44.1);
                    if ((!m_synced && songTime < 1000 * 1024) || (m_synced && std::llabs(due - m_next) > kOutOfStepFrames)) m_next = due;
                    m_synced = m_synced || songTime < 1000 * 1024;
                }
                if (m_melody && m_synced)
                    for (int16_t& sample : block) sample = (*m_melody)(m_next++);
            }
            if (!m_stream->Write(block.data(), block.size(), 2s)) return;
        }
    }

    Engine& m_engine;
    std::unique_ptr<karvo::audio::PulsePlaybackStream> m_stream;
    std::thread m_thread;
    std::atomic<bool> m_quit{false};
    std::mutex m_lock;
    std::unique_ptr<test::SungMelody> m_melody;   // guarded by m_lock
    bool m_synced = false;                        // guarded by m_lock
    int64_t m_next = 0;                           // guarded by m_lock
};

struct SongScores {
    int pitch = -1, beat = -1, emotion = -1, weighted = -1;
};

// One engine with its own speakers, room and microphone on the shared daemon.
struct LeakRig {
    LeakRig(int number, int delayMs, double gain, const char* level) : number(number), delayMs(delayMs), gain(gain), level(level) {}
    int number;
    int delayMs;
    double gain;   // 0: headphones, the engine's stream never reaches the microphone
    const char* level;
    std::string Out() const { return "karvo_leak_out_" + std::to_string(number); }
    std::string Room() const { return "karvo_leak_room_" + std::to_string(number); }
    std::string Mic() const { return "karvo_leak_mic_" + std::to_string(number); }

    TempFolder folder;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<LeakSinger> singer;
    // What it measured.
    SongScores silent, onKey, offKey;
    int alignmentMs = INT_MIN;
    double bleedRms = 0;
    int delayFoundFrames = 0;
    bool delayFound = false;
    double stopMs = 0;        // how long the stop of the first song's take took
    int pollsDuringStop = 0;  // polls begun and answered meanwhile
    std::string failure;
};

int WaveIndexOf(karvo::audio::WaveDirection direction, const std::string& name) {
    std::vector<karvo::audio::WaveDevice> devices = karvo::audio::ListWaveDevices(direction);
    for (size_t i = 0; i < devices.size(); ++i)
        if (devices[i].pulseName == name) return static_cast<int>(i);
    return -1;
}

// The indices of an application's streams on a sink ("sink") or a source ("source"),
// from pactl's listing.
std::vector<std::string> StreamsOn(pulse_testing::PrivatePulseDaemon& daemon, const std::string& kind, const std::string& device,
                                   const std::string& application) {
    std::vector<std::string> found;
    const bool sink = kind == "sink";
    std::optional<std::string> devices = daemon.Pactl({"list", "short", kind + "s"});
    std::optional<std::string> streams = daemon.Pactl({"list", sink ? "sink-inputs" : "source-outputs"});
    if (!devices || !streams) return found;
    std::string deviceIndex;
    std::istringstream deviceLines(*devices);
    for (std::string line; std::getline(deviceLines, line);)
        if (line.find("\t" + device + "\t") != std::string::npos) deviceIndex = line.substr(0, line.find('\t'));
    const std::string header = sink ? "Sink Input #" : "Source Output #", on = sink ? "\tSink: " : "\tSource: ";
    std::istringstream lines(*streams);
    std::string stream, onDevice;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(header, 0) == 0) stream = line.substr(header.size()), onDevice.clear();
        else if (line.find(on) == 0) onDevice = line.substr(on.size());
        else if (line.find("application.name = \"" + application + "\"") != std::string::npos && onDevice == deviceIndex)
            found.push_back(stream);
    }
    return found;
}

std::vector<std::string> EngineStreamsOn(pulse_testing::PrivatePulseDaemon& daemon, const std::string& sink) {
    return StreamsOn(daemon, "sink", sink, "Karvona");
}

// The samples of a saved mix's left channel, or both channels.
std::vector<int16_t> MixSamples(const std::string& path, bool stereo) {
    std::string bytes = FileText(path);
    if (bytes.size() < 44) return {};
    std::vector<int16_t> all((bytes.size() - 44) / 2);
    std::memcpy(all.data(), bytes.data() + 44, all.size() * 2);
    if (stereo) return all;
    std::vector<int16_t> left(all.size() / 2);
    for (size_t i = 0; i < left.size(); ++i) left[i] = all[2 * i];
    return left;
}

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define KARVONA_LEAK_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
#define KARVONA_LEAK_SANITIZER 1
#endif
#endif

// How many rigs sing at once. A sanitizer makes the engine's own work several times
// dearer: four engines and their singers at once then need more than the two cores a
// build machine may have, the server's streams stall for hundreds of milliseconds and its
// figures wander by tens, and what is checked is the starved machine, not the engine (a
// member's machine runs one engine). There the rigs take turns, two by two.
#ifdef KARVONA_LEAK_SANITIZER
constexpr size_t kRigsAtOnce = 2;
#else
constexpr size_t kRigsAtOnce = 4;
#endif

class SpeakerLeak : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        // One rig per level, and one whose singer is alone on the shortest path.
        for (const Level& level : kLeakLevels) m_rigs.push_back(std::make_unique<LeakRig>(static_cast<int>(m_rigs.size()), GetParam(), level.gain, level.name));
        m_rigs.push_back(std::make_unique<LeakRig>(static_cast<int>(m_rigs.size()), 0, 0.0, "alone"));
        ASSERT_TRUE(m_daemon.Start()) << m_daemon.Error();
        // The speakers are a sink of their own; the microphone hears its sound straight away
        // (0 ms), or through a room: a loopback that holds it for the delay, into a sink of
        // one channel whose sound is the microphone.
        for (const auto& rig : m_rigs) {
            ASSERT_TRUE(m_daemon.Pactl({"load-module", "module-null-sink", "sink_name=" + rig->Out(), "rate=44100",
                                        "sink_properties=device.description=LeakSpeakers"}).has_value());
            std::string heard = rig->Out() + ".monitor";
            if (rig->delayMs > 0) {
                ASSERT_TRUE(m_daemon.Pactl({"load-module", "module-null-sink", "sink_name=" + rig->Room(), "rate=44100", "channels=1",
                                            "sink_properties=device.description=LeakRoom"}).has_value());
                // Never readjusted (both sinks keep one clock): the delay holds still, as a
                // room's does, a little above the one asked for.
                ASSERT_TRUE(m_daemon.Pactl({"load-module", "module-loopback", "source=" + heard, "sink=" + rig->Room(),
                                            "latency_msec=" + std::to_string(rig->delayMs), "max_latency_msec=1000", "channels=1",
                                            "adjust_time=0", "source_dont_move=true", "sink_dont_move=true"}).has_value());
                heard = rig->Room() + ".monitor";
            }
            ASSERT_TRUE(m_daemon.Pactl({"load-module", "module-remap-source", "master=" + heard, "source_name=" + rig->Mic(),
                                        "source_properties=device.description=LeakMic"}).has_value());
        }
    }

    // Opens the rig's engine on its devices and sets the speakers' level.
    void OpenRig(LeakRig& rig) {
        rig.engine = std::make_unique<Engine>(EngineMode::Threaded, AudioSettings{});
        // A buffer that rides out a machine busy with other tests; the take's music holds the
        // guide melody, so the speakers' sound in its voice can be set against it.
        ASSERT_EQ(rig.engine->Open(test::WriteDataFile(rig.folder, "output-latency-ms=80\nmix.include-melody=1\n")), kOpened);
        rig.engine->SetRecordFolder(rig.folder.Path().string());
        // A daemon busy with many streams may not answer the listing at once.
        int out = -1, mic = -1;
        ASSERT_TRUE(WaitUntil([&] { return (out = WaveIndexOf(karvo::audio::WaveDirection::Output, rig.Out())) >= 0; }, 15s));
        ASSERT_TRUE(WaitUntil([&] { return (mic = WaveIndexOf(karvo::audio::WaveDirection::Input, rig.Mic())) >= 0; }, 15s));
        rig.engine->MicInStart();
        // The engine starts on the default devices; a daemon too busy to open the chosen
        // ones in time leaves it there, or without an output or a microphone at all until
        // the next start, so the choice is made again, with the starts the player's resume
        // and microphone switch make, until its streams are on the rig's devices.
        auto chosen = std::chrono::steady_clock::time_point{};
        ASSERT_TRUE(WaitUntil([&] {
            if (!EngineStreamsOn(m_daemon, rig.Out()).empty() && !StreamsOn(m_daemon, "source", rig.Mic(), "Karvona microphone").empty())
                return true;
            if (std::chrono::steady_clock::now() - chosen > 2s) {
                rig.engine->SetAudioId(out);
                rig.engine->SetAudioInId(mic);
                rig.engine->PausePlay();
                rig.engine->MicInStart();
                chosen = std::chrono::steady_clock::now();
            }
            return false;
        }, 30s))
            << out << " " << mic << "\n" << m_daemon.Pactl({"list", "short", "sinks"}).value_or("")
            << m_daemon.Pactl({"list", "short", "sink-inputs"}).value_or("") << m_daemon.Pactl({"list", "short", "source-outputs"}).value_or("");
        rig.singer = std::make_unique<LeakSinger>(*rig.engine, rig.Out());
        ASSERT_TRUE(rig.singer->Start());
    }

    // The engine's sound at the speakers, turned to the rig's level (on every stream of the
    // engine's there: one the engine is leaving may still be listed).
    // A busy daemon may drop the request: it is made again until one took.
    bool SetSpeakersLevel(LeakRig& rig) {
        char gain[32];
        std::snprintf(gain, sizeof gain, "%.3f", rig.gain);
        return WaitUntil([&] {
            bool set = false;
            for (const std::string& stream : EngineStreamsOn(m_daemon, rig.Out()))
                set = m_daemon.Pactl({"set-sink-input-volume", stream, gain}).has_value() || set;
            return set;
        }, 15s);
    }

    // Sings one song into the rig's engine, with the take recording and the scoring on.
    SongScores Sing(LeakRig& rig, Singing singing, bool pollWhileStopping) {
        Engine& engine = *rig.engine;
        EXPECT_TRUE(SetSpeakersLevel(rig)) << rig.level;
        std::string song = LeakSong();
        engine.SetEvaluating(1);
        engine.StartRecording();
        rig.singer->Sing(singing);
        EXPECT_EQ(engine.PlayFromBuffer(song.data(), static_cast<int>(song.size())), 0);
        EXPECT_TRUE(WaitUntil([&] { return engine.PlayState() == kStopped; }, 40s));
        rig.singer->Hush();
        // What the player polls must answer while the stop waits for the take's last voice:
        // polls begun after the stop began are answered before it ends.
        using Clock = std::chrono::steady_clock;
        std::atomic<bool> polling{true};
        std::vector<std::pair<Clock::time_point, Clock::time_point>> polls;
        std::thread poller;
        if (pollWhileStopping)
            poller = std::thread([&] {
                while (polling) {
                    auto start = Clock::now();
                    engine.TakeSeconds();
                    engine.MixSeconds();
                    engine.MixSaving();
                    engine.Scores().Weighted();
                    engine.MidiTime();
                    polls.emplace_back(start, Clock::now());
                    std::this_thread::sleep_for(1ms);
                }
            });
        std::this_thread::sleep_for(5ms);
        auto stopFrom = Clock::now();
        engine.StopRecording();
        auto stopTo = Clock::now();
        engine.SetEvaluating(0);
        polling = false;
        if (poller.joinable()) {
            poller.join();
            rig.stopMs = std::chrono::duration<double, std::milli>(stopTo - stopFrom).count();
            rig.pollsDuringStop = static_cast<int>(std::count_if(polls.begin(), polls.end(), [&](const auto& poll) {
                return poll.first >= stopFrom && poll.second <= stopTo;
            }));
        }
        return {engine.Scores().Pitch(), engine.Scores().Beat(), engine.Scores().Emotion(), engine.Scores().Weighted()};
    }

    // The take's voice against its music, each saved on its own, as the mix lays them.
    void MeasureAlignment(LeakRig& rig) {
        Engine& engine = *rig.engine;
        std::string voicePath = rig.folder.File("voice.wav"), musicPath = rig.folder.File("music.wav");
        engine.SetMixMusicGain(0);
        ASSERT_EQ(engine.MixSave(voicePath), 0);
        ASSERT_TRUE(WaitUntil([&] { return engine.MixSaving() == 0; }));
        engine.SetMixMusicGain(100);
        engine.SetMixVoiceGain(0);
        ASSERT_EQ(engine.MixSave(musicPath), 0);
        ASSERT_TRUE(WaitUntil([&] { return engine.MixSaving() == 0; }));
        engine.SetMixVoiceGain(100);
        std::vector<int16_t> voice = MixSamples(voicePath, false), music = MixSamples(musicPath, true);
        ASSERT_GT(voice.size(), 8u * 44100);
        // Stretch by stretch, the shift most of them show: the stretch before the delay was
        // measured shows the whole delay.
        std::vector<int> shifts;
        for (size_t from = 0; from + 2 * 44100 <= voice.size(); from += 44100) {
            std::vector<int16_t> voicePart(voice.begin() + static_cast<long>(from), voice.begin() + static_cast<long>(from + 2 * 44100));
            std::vector<int16_t> musicPart(music.begin() + 2 * static_cast<long>(from), music.begin() + 2 * static_cast<long>(from + 2 * 44100));
            shifts.push_back(test::BestShiftMs(voicePart, musicPart, 500));
        }
        std::nth_element(shifts.begin(), shifts.begin() + static_cast<long>(shifts.size() / 2), shifts.end());
        rig.alignmentMs = shifts[shifts.size() / 2];
        double squares = 0;
        const size_t from = static_cast<size_t>(kMelodyStartSeconds * 44100), to = from + 5 * 44100;
        for (size_t i = from; i < to; ++i) squares += static_cast<double>(voice[i]) * voice[i];
        rig.bleedRms = std::sqrt(squares / static_cast<double>(to - from));
    }

    void RunRig(LeakRig& rig) {
        OpenRig(rig);
        if (::testing::Test::HasFatalFailure()) return;
        // The member's microphone is open before the song starts, as the player opens it.
        std::this_thread::sleep_for(1500ms);
        if (rig.gain > 0) {
            rig.silent = Sing(rig, Singing::Silent, true);
            MeasureAlignment(rig);
        }
        rig.onKey = Sing(rig, Singing::OnKey, false);
        if (rig.gain > 0) rig.offKey = Sing(rig, Singing::OffKey, false);
        rig.delayFound = rig.engine->EchoPath().Found();
        rig.delayFoundFrames = rig.engine->EchoPath().DelayFrames();
        rig.singer->Stop();
        rig.engine->Shutdown(1000);
    }

    pulse_testing::PrivatePulseDaemon m_daemon;
    std::vector<std::unique_ptr<LeakRig>> m_rigs;
};

TEST_P(SpeakerLeak, TheSingerIsScoredAndLinedUpNotTheSpeakers) {
    for (size_t first = 0; first < m_rigs.size(); first += kRigsAtOnce) {
        std::vector<std::thread> runs;
        for (size_t i = first; i < std::min(m_rigs.size(), first + kRigsAtOnce); ++i)
            runs.emplace_back([this, &rig = *m_rigs[i]] { RunRig(rig); });
        for (std::thread& run : runs) run.join();
    }

    const LeakRig& alone = *m_rigs.back();
    std::printf("delay %d ms: singing alone weighted %d (pitch %d, beat %d, emotion %d)\n", GetParam(), alone.onKey.weighted,
                alone.onKey.pitch, alone.onKey.beat, alone.onKey.emotion);
    for (size_t i = 0; i + 1 < m_rigs.size(); ++i) {
        const LeakRig& rig = *m_rigs[i];
        std::printf("delay %d ms, %s (bleed RMS %.0f): silent %d (p%d b%d e%d), on key %d (p%d b%d e%d), off key %d; voice %d ms off the "
                    "music; delay found %s %+.1f ms; %d polls answered in the take's stop of %.0f ms\n",
                    GetParam(), rig.level, rig.bleedRms, rig.silent.weighted, rig.silent.pitch, rig.silent.beat, rig.silent.emotion,
                    rig.onKey.weighted, rig.onKey.pitch, rig.onKey.beat, rig.onKey.emotion, rig.offKey.weighted, rig.alignmentMs,
                    rig.delayFound ? "" : "(none)", rig.delayFoundFrames / 44.1, rig.pollsDuringStop, rig.stopMs);
        SCOPED_TRACE(rig.level);
        EXPECT_LE(rig.silent.weighted, 15);
        EXPECT_NEAR(rig.onKey.weighted, alone.onKey.weighted, 10);
        EXPECT_LE(rig.offKey.weighted, rig.onKey.weighted - 20);
        EXPECT_LE(std::abs(rig.alignmentMs), 20);
        if (rig.stopMs >= 50) {
            EXPECT_GE(rig.pollsDuringStop, 2);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Delays, SpeakerLeak, ::testing::Values(0, 150, 400), [](const auto& info) { return std::to_string(info.param) + "ms"; });

}  // namespace
}  // namespace karvona
