// The microphone path's effects and gains, by their impulse responses and levels.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "mic/amplitude_meter.h"
#include "mic/echo.h"
#include "mic/limiter.h"
#include "mic/mic_chain.h"
#include "mic/room_effect.h"
#include "mic/room_presets.h"

namespace karvona {
namespace {

// Feeds known signals to the microphone effects and measures what comes out. A single 1 followed
// by zeros turns the output into the effect's own response, in which echo repeats can be read at
// their exact frames. SumOver gives the level of a repeat that damping has spread over several
// frames, and EnergyOver the strength of a reverb tail. Gains, the limiter and the meter are
// tested with tones and blocks of known height instead. Impulse needs at least one frame.
std::vector<float> Impulse(int frames) {
    std::vector<float> signal(static_cast<size_t>(frames), 0.0f);
    signal[0] = 1.0f;
    return signal;
}

// Covers from up to but not including to. The start value must be 0.0, because an int 0 would make
// accumulate cut every partial sum to a whole number.
double SumOver(const std::vector<float>& signal, int from, int to) {
    return std::accumulate(signal.begin() + from, signal.begin() + to, 0.0);
}

// Squares cannot cancel each other as samples of opposite sign do in a plain sum, so a result of
// zero means silence.
double EnergyOver(const std::vector<float>& signal, int from, int to) {
    double sum = 0;
    for (int i = from; i < to; ++i) sum += signal[static_cast<size_t>(i)] * signal[static_cast<size_t>(i)];
    return sum;
}

TEST(Echo, RepeatsEvery140MsAtTheLevelAndDecaysByTheDepth) {
    struct Case {
        int level, depth;
    };
    const Case cases[] = {{0, 0}, {20, 30}, {64, 76}, {127, 127}};
    const int d = kEchoDelayFrames;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " depth " << c.depth);
        Echo echo;
        echo.Configure(c.level, c.depth);
        // Four delays of signal leave room for the repeats at d, 2d and 3d.
        std::vector<float> signal = Impulse(4 * d);
        echo.Process(signal.data(), static_cast<int>(signal.size()));
        // Level 64 and depth 76 give wet 0.302 and feedback 0.449, so the repeats sum to about
        // 0.302, 0.136 and 0.061. Feedback reaches 0.75 at most, so each repeat is weaker than the
        // one before.
        double wet = c.level / 127.0 * 0.6, feedback = c.depth / 127.0 * 0.75;
        EXPECT_FLOAT_EQ(signal[0], 1.0f);
        EXPECT_NEAR(SumOver(signal, 1, d), 0.0, 1e-9) << "nothing before the first repeat";
        EXPECT_NEAR(signal[static_cast<size_t>(d)], wet, 1e-6) << "the first repeat is the input itself";
        EXPECT_NEAR(SumOver(signal, d + 1, 2 * d), 0.0, 1e-9);
        // Later repeats are smeared by the damping but keep their sum: wet x feedback^n.
        EXPECT_NEAR(SumOver(signal, 2 * d, 3 * d), wet * feedback, 1e-4);
        EXPECT_NEAR(SumOver(signal, 3 * d, 4 * d), wet * feedback * feedback, 1e-4);
        // At depth 0 both sides would be 0 and the strict comparison would fail.
        if (c.depth > 0) {
            EXPECT_LT(signal[static_cast<size_t>(2 * d)], wet * feedback) << "repeats lose their highs";
        }
    }
}

TEST(RoomSettings, ModesLoadTheirEchoAndMinusOneKeepsTheValueInForce) {
    struct Step {
        const char* call;   // "mode", "level", "depth"
        int value;
        int returned;
        int level, depth;   // in force afterwards
    };
    // The steps share one RoomSettings, so their order matters. For level and depth, -1 only reads
    // the value, while others are clamped to 0..127. Changes made under mode 6 are gone when mode
    // 7 loads 63 and 76, but those made under mode 7 come back after a visit to mode 1. Unknown
    // modes, -1 among them, become mode 0.
    const Step steps[] = {
        {"mode", 6, 6, 64, 76},      {"level", -1, 64, 64, 76},   {"depth", -1, 76, 64, 76},
        {"level", 200, 127, 127, 76}, {"depth", -5, 0, 127, 0},   {"mode", 5, 5, 40, 50},
        {"mode", 7, 7, 63, 76},      {"level", 30, 30, 30, 76},   {"depth", 90, 90, 30, 90},
        {"mode", 1, 1, 0, 0},        {"mode", 7, 7, 30, 90},      {"mode", 99, 0, 0, 0},
        {"mode", -1, 0, 0, 0},       {"mode", 3, 3, 20, 30},
    };
    RoomSettings room;
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << step.call << " " << step.value);
        std::string call = step.call;
        int returned = call == "mode" ? room.SetMode(step.value) : call == "level" ? room.SetEchoLevel(step.value) : room.SetEchoDepth(step.value);
        EXPECT_EQ(returned, step.returned);
        EXPECT_EQ(EchoLevelOf(room.Packed()), step.level);
        EXPECT_EQ(EchoDepthOf(room.Packed()), step.depth);
    }
}

TEST(RoomEffect, EachPresetGivesItsEchoAndAReverbTailGradedByTheRoom) {
    constexpr int kFrames = 3 * 44100;
    const int d = kEchoDelayFrames;
    // Starts below zero so that the dry mode, whose tail is about 0, still passes the check for a
    // growing tail.
    double previousTail = -1;
    // Modes in order of a growing tail: dry, studio, room, KTV, hall, concert.
    for (int mode : {0, 1, 2, 6, 3, 5}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        const RoomPreset& preset = RoomPresetOf(mode);
        RoomEffect room;
        room.Configure(PackRoom(mode, preset.echoLevel, preset.echoDepth));
        std::vector<float> signal = Impulse(kFrames);
        room.Process(signal.data(), kFrames);
        EXPECT_NEAR(signal[0], 1.0f, 1e-6) << "the voice itself passes at once";
        // The reverb's shortest path is longer than 1000 frames: before it, only the voice.
        EXPECT_NEAR(EnergyOver(signal, 1, 1000), 0.0, 1e-12);
        // At 140 ms the echo's first repeat stands above the reverb around it.
        double echoWet = preset.echoLevel / 127.0 * 0.6;
        // The frames on either side of the repeat hold reverb only, so their mean estimates how
        // much reverb lies under the repeat itself.
        double around = (std::fabs(signal[static_cast<size_t>(d - 1)]) + std::fabs(signal[static_cast<size_t>(d + 1)])) / 2;
        EXPECT_NEAR(signal[static_cast<size_t>(d)] - around, echoWet, 0.02);
        // Starting at frame 1 leaves out the direct voice, and the square of echoWet takes away
        // the energy of the first repeat. Later repeats stay in the figure along with the reverb.
        double tail = EnergyOver(signal, 1, kFrames) - echoWet * echoWet;
        if (mode == 0) {
            EXPECT_NEAR(tail, 0.0, 1e-12) << "dry is the voice alone";
        }
        EXPECT_GT(tail, previousTail);
        previousTail = tail;
        // Every tail dies away within the three seconds.
        EXPECT_LT(EnergyOver(signal, kFrames - 4410, kFrames), 1e-6);
    }
}

TEST(MicChain, TheMonitorGainIsVolumeOver64AndTheRoomWordTakesEffect) {
    constexpr int kFrames = 4410;
    std::vector<int16_t> raw(kFrames);
    for (int i = 0; i < kFrames; ++i) raw[static_cast<size_t>(i)] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440 * i / 44100.0));
    auto rms = [](const std::vector<float>& s) {
        return std::sqrt(EnergyOver(s, 0, static_cast<int>(s.size())) / static_cast<double>(s.size()));
    };
    std::vector<float> unity(kFrames), monitor(kFrames);
    MicChain reference;
    reference.Process(raw.data(), kFrames, 64, PackRoom(0, 0, 0), unity.data());
    EXPECT_NEAR(unity[100], raw[100] / 32768.0, 1e-6) << "64 leaves the voice as it is";
    struct Case {
        int volume;
        double db;
    };
    // The expected values are 20 log10(volume / 64): 19 gives -10.55 dB and 128 gives 6.02. A
    // volume of 300 gives the same 6.02, because the gain stops at 128.
    for (const Case& c : {Case{19, -10.55}, Case{128, 6.02}, Case{32, -6.02}, Case{300, 6.02}}) {
        SCOPED_TRACE(c.volume);
        // A new chain for each volume keeps the state left by one case out of the next.
        MicChain chain;
        chain.Process(raw.data(), kFrames, c.volume, PackRoom(0, 0, 0), monitor.data());
        EXPECT_NEAR(20 * std::log10(rms(monitor) / rms(unity)), c.db, 0.02);
    }
    MicChain muted;
    muted.Process(raw.data(), kFrames, 0, PackRoom(0, 0, 0), monitor.data());
    EXPECT_EQ(rms(monitor), 0.0);
    // The KTV echo adds the voice again 140 ms later.
    MicChain ktv;
    // Ten frames beyond the delay, so that the frame holding the first repeat is inside the
    // buffer.
    std::vector<int16_t> click(kEchoDelayFrames + 10, 0);
    click[0] = 16384;
    std::vector<float> out(click.size());
    ktv.Process(click.data(), static_cast<int>(click.size()), 64, PackRoom(6, 64, 76), out.data());
    // The click is 16384 / 32768 = 0.5, so its repeat is about 0.151. The tolerance leaves room
    // for the reverb that sounds at the same frame.
    EXPECT_NEAR(out[static_cast<size_t>(kEchoDelayFrames)], 0.5 * 64 / 127.0 * 0.6, 0.02);
}

TEST(Limiter, HoldsPeaksUnderTheCeilingAndLeavesQuietSoundAlone) {
    constexpr int kFrames = 44100;
    std::vector<float> stereo(2 * kFrames);
    for (int f = 0; f < kFrames; ++f) {
        float level = f < kFrames / 2 ? 2.5f : 0.3f;   // far too loud, then quiet
        stereo[2 * f] = level * std::sin(2 * M_PI * 200 * f / 44100.0);
        // The right channel mirrors the left, so peaks of both signs reach the limiter in the same
        // frame.
        stereo[2 * f + 1] = -stereo[2 * f];
    }
    // Process works in place, so the input is copied first for the comparison further down.
    std::vector<float> input = stereo;
    Limiter limiter;
    limiter.Process(stereo.data(), kFrames);
    float peak = 0;
    for (float s : stereo) peak = std::max(peak, std::fabs(s));
    EXPECT_LE(peak, Limiter::kCeiling + 1e-6f);
    // Half a second after the loud part, the gain has come back: quiet sound is untouched.
    for (int f = kFrames - 4410; f < kFrames; ++f) ASSERT_NEAR(stereo[2 * f], input[2 * f], 0.002);
    // Full scale is 32768, which makes 0.5 exactly 16384. The range is not symmetric, so loud
    // values clamp to 32767 above and -32768 below.
    EXPECT_EQ(FloatToPcm16(2.0f), 32767);
    EXPECT_EQ(FloatToPcm16(-2.0f), -32768);
    EXPECT_EQ(FloatToPcm16(0.5f), 16384);
}

TEST(AmplitudeMeter, ReadsThePeakToPeakOfTheLast50Ms) {
    AmplitudeMeter meter;
    std::vector<int16_t> block(256);
    for (size_t i = 0; i < block.size(); ++i) block[i] = i % 2 ? 1200 : -800;
    meter.Feed(block.data(), 256);
    // From -800 to 1200 is 2000.
    EXPECT_EQ(meter.Read(), 2000);
    // A constant 10 is not zero, but its peak-to-peak is, so the meter ignores a steady offset.
    std::vector<int16_t> quiet(256, 10);
    for (int i = 0; i < 8; ++i) meter.Feed(quiet.data(), 256);   // 46 ms: the loud block is still inside
    EXPECT_EQ(meter.Read(), 2000);
    // The ninth quiet block makes 2304 frames, about 52 ms, and pushes the loud one out of the
    // window.
    meter.Feed(quiet.data(), 256);
    EXPECT_EQ(meter.Read(), 0);
    std::vector<int16_t> full(256);
    for (size_t i = 0; i < full.size(); ++i) full[i] = i % 2 ? 32767 : -32768;
    meter.Feed(full.data(), 256);
    // The full 16-bit swing does not fit in 16 signed bits, so the result has to be a wider type.
    EXPECT_EQ(meter.Read(), 65535);
    // Clears the reading at once, without waiting for 50 ms of quiet input.
    meter.Silence();
    EXPECT_EQ(meter.Read(), 0);
}

}  // namespace
}  // namespace karvona
