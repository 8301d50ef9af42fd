/*
 * Checks the mixer by writing through it and reading the result by another route: the fake card's
 * controls, a second opening of the card, or the private sound daemon. Most of the work runs on
 * the fake card, whose element list, ranges and decibel scale are fixed expectations here. The
 * last test swaps the card for a PulseAudio device and needs a running daemon before the mixer is
 * opened.
 */
#include "karvo/audio/alsa_mixer.h"

#include <gtest/gtest.h>

#include "karvo/audio/testing/alsa_test_devices.h"
#include "karvo/audio/testing/pulse_daemon.h"

namespace karvo::audio {
namespace {

using testing::kFakeHdaCard;

class AlsaMixerTest : public ::testing::Test {
protected:
    // Runs before each test body, so both calls come ahead of the first Open.
    void SetUp() override {
        testing::UseTestAlsaDevices();
        testing::ResetFakeCards();
    }
};

TEST_F(AlsaMixerTest, CardShowsItsElementsWithRangesAndDecibels) {
    std::unique_ptr<AlsaMixer> mixer = AlsaMixer::Open(kFakeHdaCard);
    ASSERT_TRUE(mixer);
    EXPECT_EQ(mixer->CardName(), testing::kFakeHdaName);

    const MixerElementInfo* mic = mixer->Find({"Mic", 0});
    ASSERT_TRUE(mic);
    EXPECT_TRUE(mic->playbackVolume && mic->playbackSwitch);
    EXPECT_FALSE(mic->captureVolume || mic->captureSwitch);
    std::optional<MixerRange> range = mixer->VolumeRange({"Mic", 0}, MixerDirection::Playback);
    ASSERT_TRUE(range);
    EXPECT_EQ(range->min, 0);
    EXPECT_EQ(range->max, 31);
    std::optional<MixerRange> db = mixer->DbRange({"Mic", 0}, MixerDirection::Playback);
    ASSERT_TRUE(db);
    // Decibels are counted in hundredths: -3450 is -34.5 dB and 1200 is +12 dB. The 31 steps of
    // the range cover 4650, which makes 150 for each step.
    EXPECT_EQ(db->min, -3450);
    EXPECT_EQ(db->max, 1200);
    // The element has no capture volume, so asking for that direction must give no range, not the
    // playback one.
    EXPECT_FALSE(mixer->DbRange({"Mic", 0}, MixerDirection::Capture));

    // A volume without a direction (a boost) reads as a playback volume.
    const MixerElementInfo* boost = mixer->Find({"Mic Boost", 0});
    ASSERT_TRUE(boost);
    EXPECT_TRUE(boost->playbackVolume);
}

TEST_F(AlsaMixerTest, WritesReachEveryChannelOfTheControl) {
    std::unique_ptr<AlsaMixer> mixer = AlsaMixer::Open(kFakeHdaCard);
    ASSERT_TRUE(mixer);
    EXPECT_TRUE(mixer->SetVolume({"Mic", 0}, MixerDirection::Playback, 20));
    // SetVolume names no channel, so channels 0 and 1 are both read to show that one call reached
    // the two of them.
    EXPECT_EQ(testing::ReadCardControl(kFakeHdaCard, "Mic Playback Volume", 0), 20);
    EXPECT_EQ(testing::ReadCardControl(kFakeHdaCard, "Mic Playback Volume", 1), 20);
    EXPECT_TRUE(mixer->SetSwitch({"Mic", 0}, MixerDirection::Playback, true));
    EXPECT_EQ(testing::ReadCardControl(kFakeHdaCard, "Mic Playback Switch", 1), 1);

    // 0 dB on a -34.5 dB .. +12 dB scale of 1.5 dB steps is step 23.
    EXPECT_TRUE(mixer->SetVolumeDb({"Mic", 0}, MixerDirection::Playback, 0, -1));
    // Step 23 lies at -3450 + 23 * 150 = 0 exactly, so the result does not depend on rounding.
    EXPECT_EQ(testing::ReadCardControl(kFakeHdaCard, "Mic Playback Volume", 0), 23);

    // A fresh opening sees what was written.
    std::unique_ptr<AlsaMixer> again = AlsaMixer::Open(kFakeHdaCard);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Volume({"Mic", 0}, MixerDirection::Playback), 23);
    EXPECT_EQ(again->VolumeDb({"Mic", 0}, MixerDirection::Playback), 0);
    EXPECT_EQ(again->Switch({"Mic", 0}, MixerDirection::Playback), true);
}

TEST_F(AlsaMixerTest, DeviceOrElementThatIsNotThereFails) {
    EXPECT_FALSE(AlsaMixer::Open("karvo_no_such_device"));
    std::unique_ptr<AlsaMixer> mixer = AlsaMixer::Open(kFakeHdaCard);
    ASSERT_TRUE(mixer);
    const MixerElementId missing{"Nowhere", 0};
    EXPECT_FALSE(mixer->Find(missing));
    EXPECT_FALSE(mixer->Volume(missing, MixerDirection::Playback));
    EXPECT_FALSE(mixer->SetVolume(missing, MixerDirection::Playback, 1));
    EXPECT_FALSE(mixer->Switch(missing, MixerDirection::Capture));
    // "Mic" exists with index 0, so this fails on the index alone: name and index together
    // identify an element.
    EXPECT_FALSE(mixer->SetSwitch({"Mic", 1}, MixerDirection::Playback, true));
}

TEST(AlsaMixerFakeCards, CardNumbersOpenTheFakeOnBoardCardWhenAsked) {
    testing::UseTestAlsaDevices(true);
    std::unique_ptr<AlsaMixer> mixer = AlsaMixer::Open("hw:3");
    ASSERT_TRUE(mixer);
    EXPECT_EQ(mixer->CardName(), testing::kFakeHdaName);
    EXPECT_TRUE(mixer->Find({"Mic Boost", 0}));
}

TEST_F(AlsaMixerTest, PulseAudioPlugInDeviceMovesItsSinkAndSource) {
    // Start points PULSE_SERVER at the private socket, so it has to succeed before the mixer is
    // opened. Declared first, the daemon is also destroyed last, after the mixer has gone.
    testing::PrivatePulseDaemon daemon;
    ASSERT_TRUE(daemon.Start()) << daemon.Error();
    std::unique_ptr<AlsaMixer> mixer = AlsaMixer::Open(testing::kPulseSpeakersMixer);
    ASSERT_TRUE(mixer);
    EXPECT_EQ(mixer->CardName(), "PulseAudio");
    EXPECT_TRUE(mixer->SetVolume({"Master", 0}, MixerDirection::Playback, 32768));
    EXPECT_EQ(daemon.Volume(testing::NullDevice::Kind::Sink, testing::kSpeakersSink), 32768u);
    // The switch and the mute flag are opposites: turning the capture switch off must read back as
    // muted.
    EXPECT_TRUE(mixer->SetSwitch({"Capture", 0}, MixerDirection::Capture, false));
    EXPECT_EQ(daemon.Muted(testing::NullDevice::Kind::Source, testing::kMicSource), true);
}

}  // namespace
}  // namespace karvo::audio
