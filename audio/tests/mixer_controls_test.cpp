/*
 * Checks the pure conversions the volume code rests on: interface volumes 0..65535 to and from
 * PulseAudio volumes and raw mixer steps, and control names to the roles they play. The tests open
 * no sound device and share no state, so their order does not matter.
 */
#include "mixer_controls.h"

#include <gtest/gtest.h>

#include "karvo/audio/pulse_client.h"

namespace karvo::volctrl {
namespace {

TEST(MixerScales, PulseVolumesGiveEveryInterfaceVolumeBackAndCapAtFull) {
    for (ULONG volume : {0u, 1u, 2u, 100u, 32767u, 32768u, 65534u, 65535u}) {
        // The PulseAudio scale has one step more, so the trip must undo its own rounding: 1
        // becomes 2, and 2 * 65535 / 65536 = 1.99997 has to be cut to 1, not rounded to 2.
        SCOPED_TRACE(volume);
        EXPECT_EQ(VolumeOfPulse(PulseVolumeOf(volume)), volume);
    }
    EXPECT_EQ(PulseVolumeOf(65535), audio::kPulseVolumeNorm);
    EXPECT_EQ(PulseVolumeOf(70000), audio::kPulseVolumeNorm);
    EXPECT_EQ(PulseVolumeOf(0xFFFFFFFF), audio::kPulseVolumeNorm);
    EXPECT_EQ(VolumeOfPulse(3 * audio::kPulseVolumeNorm), 65535u);   // a device boosted past 100 %
}

TEST(MixerScales, RawStepsSpreadTheWholeRangeAndNeverWrap) {
    const MixerRange range{-10, 21};
    struct Case {
        ULONG volume;
        long raw;
    };
    // For 32768 the 31 steps give 31 * 32768 / 65535 = 15.50, rounded to 16, and -10 + 16 = 6.
    const Case cases[] = {{0, -10}, {65535, 21}, {70000, 21}, {0xFFFFFFFF, 21}, {32768, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        EXPECT_EQ(RawOf(c.volume, range), c.raw);
    }
    EXPECT_EQ(VolumeOfRaw(-10, range), 0u);
    EXPECT_EQ(VolumeOfRaw(21, range), 65535u);
    EXPECT_EQ(VolumeOfRaw(500, range), 65535u);
    // A range without width would mean a division by zero, so it has to answer 0.
    EXPECT_EQ(VolumeOfRaw(0, MixerRange{0, 0}), 0u);
}

TEST(MixerNames, BoostsMicrophoneLinesAndGainControlsAreKnownByName) {
    struct Case {
        const char* name;
        bool boost;
        bool microphone;
        bool gainControl;
    };
    // The roles overlap: a bare AGC counts as boost and gain control, Mic AGC as gain control
    // alone.
    const Case cases[] = {
        {"Mic Boost", true, false, false},
        {"MIC BOOST", true, false, false},
        {"Front Mic Boost", true, false, false},
        {"Microphone + 20dB", true, true, false},
        {"麦克风+20dB增益", true, false, false},
        {"麥克風音量加強", true, false, false},
        {"AGC", true, false, true},
        {"Mic", false, true, false},
        {"Rear Mic", false, true, false},
        {"麦克风", false, true, false},
        {"Auto Gain Control", false, false, true},
        {"Mic AGC", false, false, true},
        {"Master", false, false, false},
        {"Line Boost", false, false, false},
        {"Mice", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsBoostName(c.name), c.boost);
        EXPECT_EQ(IsMicrophoneLineName(c.name), c.microphone);
        EXPECT_EQ(IsGainControlName(c.name), c.gainControl);
    }
}

}  // namespace
}  // namespace karvo::volctrl
