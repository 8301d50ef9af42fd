// The environment seams the programs' tests run the engine with: the choice of devices
// read when the engine opens, a WAV file for the output, a WAV file for the microphone.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "device/audio_settings.h"
#include "engine/engine.h"
#include "mix/wav_writer.h"
#include "song/kvs_writer.h"
#include "song_sketch.h"
#include "support/stepped_engine.h"

namespace karvona {
namespace {

using namespace std::chrono_literals;

// Runs the audio side from three environment variables: first how their values are parsed, then a
// whole record-and-mix pass with files in place of the devices. SetOrClear takes null as "unset",
// so a row of the table can stand for an absent variable as well as a set one. The variables
// belong to the whole process, so they are set before the settings are read or the engine is
// built, and cleared after use. In the second test OnEnd counts end events in g_ended, which the
// test thread polls to learn that the song is over.
void SetOrClear(const char* name, const char* value) {
    if (value) setenv(name, value, 1);
    else unsetenv(name);
}

TEST(AudioSeams, AreReadFromTheEnvironmentAndMalformedOnesLeaveTheDefault) {
    struct Case {
        const char* audio;
        const char* scale;
        const char* mic;
        AudioSettings::Backend backend;
        const char* outputFile;
        double timeScale;
    };
    // A file backend without a path and an unknown backend both fall back to Pulse. A scale of 0,
    // 5000 or "3x" gives 1.0: a number with text after it is refused whole, not read as 3.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, AudioSettings::Backend::Pulse, "", 1.0},
        {"null", "40", "/tmp/voice.wav", AudioSettings::Backend::Null, "", 40.0},
        {"file:/tmp/out.wav", "2.5", nullptr, AudioSettings::Backend::File, "/tmp/out.wav", 2.5},
        {"file:", "0", nullptr, AudioSettings::Backend::Pulse, "", 1.0},
        {"alsa", "5000", nullptr, AudioSettings::Backend::Pulse, "", 1.0},
        {"pulse", "3x", nullptr, AudioSettings::Backend::Pulse, "", 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.audio ? c.audio : "-") << " " << (c.scale ? c.scale : "-"));
        SetOrClear("KARVONA_AUDIO", c.audio);
        SetOrClear("KARVONA_TIME_SCALE", c.scale);
        SetOrClear("KARVONA_MIC", c.mic);
        AudioSettings settings = AudioSettings::FromEnvironment();
        EXPECT_EQ(settings.backend, c.backend);
        EXPECT_EQ(settings.outputFile, c.outputFile);
        // Exact comparison holds because 1.0, 2.5 and 40.0 have exact double values.
        EXPECT_EQ(settings.timeScale, c.timeScale);
        EXPECT_EQ(settings.micFile, c.mic ? c.mic : "");
    }
    for (const char* name : {"KARVONA_AUDIO", "KARVONA_TIME_SCALE", "KARVONA_MIC"}) unsetenv(name);
}

// Atomic because the engine below is threaded and may report the end from a thread other than the
// one that polls.
std::atomic<int> g_ended{0};
void OnEnd(int event, int) {
    if (event == 1) ++g_ended;
}

TEST(AudioSeams, AWavMicrophoneIsRecordedAndTheOutputGoesToAWavFile) {
    TempFolder folder;
    // A voice no two stretches of which are alike: a slow sawtooth with a prime step.
    std::vector<int16_t> voice(2 * 44100);
    // The values stay within -10005 to 10005. Sample 2858 is 10001 and the next wraps to -10003,
    // not to the first ramp's -10005, so neighbouring ramps differ.
    for (size_t n = 0; n < voice.size(); ++n) voice[n] = static_cast<int16_t>(static_cast<int>(n * 7 % 20011) - 10005);
    WavFileWriter mic(1, 44100);
    ASSERT_TRUE(mic.Create(folder.File("voice.wav")));
    ASSERT_TRUE(mic.Append(voice.data(), voice.size()));
    ASSERT_TRUE(mic.Finish(false));
    setenv("KARVONA_AUDIO", ("file:" + folder.File("out.wav")).c_str(), 1);
    setenv("KARVONA_TIME_SCALE", "10", 1);
    setenv("KARVONA_MIC", folder.File("voice.wav").c_str(), 1);

    SongSketch sketch;
    sketch.Tempo(0, 120).Program(1, 0);
    // At 120 beats a minute the last note ends after 0.95 s, so the take of over a second asked
    // for below runs on past it.
    for (int b = 0; b < 2; ++b) sketch.Note(1, sketch.Beats(b), sketch.Beats(0.9), 60 + b, 110);
    SongMeta meta;
    std::string song = WriteSongKvs(meta, sketch.Smf(), nullptr, nullptr);
    {
        // The inner scope destroys the engine before out.wav is read back.
        Engine engine(EngineMode::Threaded);
        ASSERT_EQ(engine.Open(test::WriteDataFile(folder)), kOpened);
        engine.SetRecordFolder(folder.Path().string());
        // A first play waits for the soundfont; the file microphone runs from when it is
        // switched on, so it goes on after that.
        ASSERT_EQ(engine.PlayFromBuffer(song.data(), static_cast<int>(song.size())), 0);
        engine.Stop();
        for (int i = 0; i < 2000 && engine.PlayState() != kStopped; ++i) std::this_thread::sleep_for(1ms);
        // Set only after the first play has stopped, so that play cannot add to the count, which
        // must be exactly 1.
        engine.SetCallback(OnEnd);
        engine.MicInStart();
        ASSERT_EQ(engine.StartRecording(), 0);
        ASSERT_EQ(engine.PlayFromBuffer(song.data(), static_cast<int>(song.size())), 0);
        for (int i = 0; i < 2000 && g_ended == 0; ++i) std::this_thread::sleep_for(5ms);
        ASSERT_EQ(g_ended.load(), 1);
        engine.StopRecording();
        // With the music silenced the mix holds the voice alone, which allows an exact comparison.
        engine.SetMixMusicGain(0);
        ASSERT_EQ(engine.MixSave(folder.File("take.wav")), 0);
        for (int i = 0; i < 2000 && engine.MixSaving(); ++i) std::this_thread::sleep_for(5ms);
        // The take's voice is a stretch of the file, sample for sample, then silence.
        std::string take = FileText(folder.File("take.wav"));
        ASSERT_GT(take.size(), kWavHeaderBytes + 44100u * 4);
        // Reads the first channel of a 16-bit stereo frame, four bytes apart: frame 10 starts 40
        // bytes after the header.
        auto sample = [&](size_t frame) {
            int16_t value;
            std::memcpy(&value, take.data() + kWavHeaderBytes + 4 * frame, 2);
            return value;
        };
        // Where in the file the take begins depends on timing, so the first offset with 100 equal
        // samples is searched for. Without a match the loop ends at offset + 100 == voice.size(),
        // which the assertion after it catches.
        size_t offset = 0;
        for (; offset + 100 < voice.size(); ++offset) {
            size_t same = 0;
            while (same < 100 && voice[offset + same] == sample(same)) ++same;
            if (same == 100) break;
        }
        ASSERT_LT(offset + 100, voice.size()) << "the take's voice is the file's";
        size_t frames = (take.size() - kWavHeaderBytes) / 4;
        // With an offset of 1000, 87200 frames must equal the file and the rest must be zero.
        for (size_t f = 0; f < frames; ++f) ASSERT_EQ(sample(f), offset + f < voice.size() ? voice[offset + f] : 0) << f;
        engine.Shutdown(500);
    }
    for (const char* name : {"KARVONA_AUDIO", "KARVONA_TIME_SCALE", "KARVONA_MIC"}) unsetenv(name);
    // What was played is in the output file, under a header that says how much.
    std::string out = FileText(folder.File("out.wav"));
    ASSERT_GT(out.size(), kWavHeaderBytes);
    uint32_t dataBytes = 0;
    // The data chunk's size stands at byte 40 of a plain WAV header.
    std::memcpy(&dataBytes, out.data() + 40, 4);
    EXPECT_EQ(dataBytes, out.size() - kWavHeaderBytes);
    int peak = 0;
    for (size_t i = kWavHeaderBytes; i + 1 < out.size(); i += 2) {
        int16_t value;
        std::memcpy(&value, out.data() + i, 2);
        peak = std::max(peak, std::abs(static_cast<int>(value)));
    }
    // A correct header could also stand over silence, so the level is checked too.
    EXPECT_GT(peak, 1000);
}

}  // namespace
}  // namespace karvona
