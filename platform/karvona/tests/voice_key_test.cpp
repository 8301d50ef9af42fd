// The voice key test on a stepped engine: scripted scales into the microphone, the highest
// key held, the WAV file it writes and the levels it shows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "lyrics/singer_level.h"
#include "mix/wav_writer.h"
#include "score/voice_key_test.h"
#include "support/scripted_mic.h"
#include "support/stepped_engine.h"

namespace karvona {
namespace {

struct ScaleStep {
    int note;   // 0: a breath
    double seconds;
};

// A voice with a little vibrato singing the steps one after the other, then silence.
class ScaleSinger {
public:
    explicit ScaleSinger(std::vector<ScaleStep> steps) : m_steps(std::move(steps)) {}
    int16_t operator()(int64_t n) {
        double t = static_cast<double>(n) / kSampleRate;
        for (const ScaleStep& step : m_steps) {
            if (t >= step.seconds) {
                t -= step.seconds;
                continue;
            }
            if (step.note == 0) return 0;
            double midi = step.note + 0.2 * std::sin(2 * M_PI * 5 * t);
            m_phase += 2 * M_PI * 440 * std::pow(2.0, (midi - 69) / 12) / kSampleRate;
            return static_cast<int16_t>(6000 * (0.7 * std::sin(m_phase) + 0.3 * std::sin(2 * m_phase)));
        }
        return 0;
    }
    double Seconds() const {
        double total = 0;
        for (const ScaleStep& step : m_steps) total += step.seconds;
        return total;
    }

private:
    std::vector<ScaleStep> m_steps;
    double m_phase = 0;
};

uint32_t Le32(const std::string& bytes, size_t at) {
    uint32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

class VoiceKey : public ::testing::Test {
protected:
    Engine& engine() { return m_stepped.engine(); }
    // Sings into a started test and stops it: the key it found.
    int Sing(ScaleSinger singer, int sex, int trained, double extraSeconds = 0.3) {
        test::ScriptedMic mic(std::ref(singer));
        engine().SetMicFeed(&mic);
        EXPECT_EQ(engine().KeyStart(sex, trained), 0);
        m_stepped.Render(singer.Seconds() + extraSeconds);
        int key = engine().KeyStop();
        engine().SetMicFeed(nullptr);
        return key;
    }
    TempFolder m_folder;
    test::SteppedEngine m_stepped;
};

// A man's scale up to G4 with every note held half a second: key 25, level 3, 392 Hz.
// The WAV is the microphone as it was sung.
TEST_F(VoiceKey, FindsTheHighestKeyOfAScaleAndWritesTheWav) {
    std::string wav = m_folder.File("tone.wav");
    engine().KeySetWavName(wav);
    ScaleSinger singer({{0, 0.3}, {55, 0.5}, {57, 0.5}, {59, 0.5}, {60, 0.5}, {62, 0.5}, {64, 0.5}, {65, 0.5}, {67, 0.5}});
    ScaleSinger copy = singer;
    int key = Sing(singer, 1, 0);
    EXPECT_EQ(key, 25);
    EXPECT_EQ(engine().KeyHighKey(), 25);
    EXPECT_EQ(SingerLevelOfKey(key, 1), 3);
    EXPECT_EQ(KeyFrequencyHz(key), 392);

    std::string bytes = FileText(wav);
    ASSERT_GT(bytes.size(), kWavHeaderBytes);
    auto header = CanonicalWavHeader(1, 44100, static_cast<uint32_t>(bytes.size() - kWavHeaderBytes));
    EXPECT_EQ(bytes.substr(0, kWavHeaderBytes), std::string(header.begin(), header.end()));
    size_t samples = (bytes.size() - kWavHeaderBytes) / 2;
    EXPECT_NEAR(static_cast<double>(samples), (copy.Seconds() + 0.3) * 44100, 44100 * 0.05);
    // The samples are the microphone's, from the test's start on.
    int same = 0;
    for (size_t i = 0; i < samples; ++i) {
        int16_t s;
        std::memcpy(&s, bytes.data() + kWavHeaderBytes + 2 * i, 2);
        same += s == copy(static_cast<int64_t>(i));
    }
    EXPECT_EQ(same, static_cast<int>(samples));
}

TEST_F(VoiceKey, ANoteCountsOnlyWhenHeldLongEnoughAndInRange) {
    const struct {
        const char* name;
        std::vector<ScaleStep> steps;
        int sex, trained, key;
    } cases[] = {
        // 300 ms is enough for a trained singer, not for an untrained one.
        {"trained", {{60, 0.5}, {64, 0.3}, {0, 0.2}}, 1, 1, 64 - 42},
        {"untrained", {{60, 0.5}, {64, 0.3}, {0, 0.2}}, 1, 0, 60 - 42},
        // A woman's high C is in her range; a man's tracker heard it an octave high.
        {"woman", {{84, 0.5}}, 2, 0, 84 - 42},
        {"man above his range", {{88, 0.5}}, 1, 0, 76 - 42},
        {"nothing sung", {{0, 1.0}}, 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Sing(ScaleSinger(c.steps), c.sex, c.trained), c.key);
    }
}

// The levels follow the voice's band, and the header counts the samples while it grows.
TEST_F(VoiceKey, TheLevelsAndTheHeaderFollowTheVoiceWhileItSings) {
    std::string wav = m_folder.File("live.wav");
    engine().KeySetWavName(wav);
    test::ScriptedMic mic([](int64_t n) { return test::ToneSample(n, 1000, 8000); });
    engine().SetMicFeed(&mic);
    ASSERT_EQ(engine().KeyStart(2, 1), 0);
    m_stepped.Render(2.5);
    const unsigned char* levels = engine().KeySpectrum();
    int loudest = 0;
    for (int b = 1; b < 9; ++b)
        if (levels[b] > levels[loudest]) loudest = b;
    EXPECT_EQ(loudest, 4) << "the band around 1 kHz";
    EXPECT_GT(levels[4], 180);
    EXPECT_LT(levels[0], levels[4] - 60);
    std::string bytes = FileText(wav);
    ASSERT_GE(bytes.size(), kWavHeaderBytes);
    EXPECT_GE(Le32(bytes, 40), 2u * 44100 * 2) << "refreshed at least every second";
    EXPECT_LE(Le32(bytes, 40), bytes.size() - kWavHeaderBytes);
    EXPECT_EQ(engine().KeyStop(), 83 - 42) << "a held 1 kHz tone is B5";
}

// A test the lobby leaves running ends with the engine, its WAV whole.
TEST_F(VoiceKey, ATestLeftRunningEndsWithTheEngine) {
    std::string wav = m_folder.File("left.wav");
    engine().KeySetWavName(wav);
    test::ScriptedMic mic([](int64_t n) { return test::ToneSample(n, 300, 5000); });
    engine().SetMicFeed(&mic);
    ASSERT_EQ(engine().KeyStart(1, 0), 0);
    m_stepped.Render(1.5);
    engine().Shutdown(500);
    std::string bytes = FileText(wav);
    ASSERT_GT(bytes.size(), kWavHeaderBytes);
    EXPECT_EQ(Le32(bytes, 40), bytes.size() - kWavHeaderBytes);
    EXPECT_EQ(Le32(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(engine().KeyHighKey(), 62 - 42) << "300 Hz held: D4";
}

// Two minutes is the longest test: the recording and the search stop there by themselves.
TEST(VoiceKeyTestAlone, StopsAfterTwoMinutes) {
    TempFolder folder;
    VoiceKeyTest test;
    ASSERT_TRUE(test.Start(folder.File("long.wav"), 1, 1));
    std::vector<int16_t> block(4410, 0);
    for (int i = 0; i < 1220; ++i) test.PushSamples(block.data(), static_cast<int>(block.size()));
    EXPECT_FALSE(test.Active());
    EXPECT_EQ(FileText(folder.File("long.wav")).size(), kWavHeaderBytes + 120u * 44100 * 2);
    EXPECT_FALSE(test.Start(folder.File("missing/folder/x.wav"), 1, 1)) << "a WAV that cannot be made";
    test.Stop();
}

}  // namespace
}  // namespace karvona
