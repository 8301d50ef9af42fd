// The player's mixer changes on a real volume object: the module as the program loads it,
// over a private PulseAudio daemon whose speakers and microphone stand on a fake sound
// card (the card's microphone in the playback mix is the monitor).
#include "player/audio_settings_apply.h"

#include <gtest/gtest.h>

#include "karvo/components/vol_control.h"
#include "karvo/testing/plugin_module.h"
#include "sound_fixture.h"

namespace {

using karvo::audio::testing::kFakeHdaCard;
using karvo::audio::testing::kMicSource;
using karvo::audio::testing::kSpeakersSink;

class PlayerMixer : public OnCardSoundFixture {
protected:
    struct Seen {
        std::optional<long> monitorSwitch;   // 1: heard
        std::optional<long> monitorLevel;
        std::optional<long> boost;
        std::optional<bool> recordMuted;
        std::optional<uint32_t> recordVolume;
        bool operator==(const Seen&) const = default;
    };
    Seen Look() {
        return {Card("hw:0", "Mic Playback Switch"), Card("hw:0", "Mic Playback Volume"), Card("hw:0", "Mic Boost Volume"),
                m_daemon.Muted(Kind::Source, kMicSource), m_daemon.Volume(Kind::Source, kMicSource)};
    }
};

TEST_F(PlayerMixer, MonitorMutedAndRecordingUnmutedWhileSingingAndTheMembersValuesBackAfter) {
    PluginModule module(KARVO_VOLCTRL_MODULE);
    IVolControl* volume = module.Create<IVolControl>(CLSID_VolControl, IID_IVolControl);
    ASSERT_NE(volume, nullptr);
    // As the member left them: the microphone heard through the card, recording muted.
    ASSERT_EQ(volume->SetPlayMicMute(0), S_OK);
    ASSERT_EQ(volume->SetPlayMicVol(40000), S_OK);
    ASSERT_TRUE(m_daemon.SetMuted(Kind::Source, kMicSource, true));
    ASSERT_TRUE(m_daemon.SetVolume(Kind::Source, kMicSource, 30000));
    ASSERT_TRUE(m_daemon.SetMuted(Kind::Sink, kSpeakersSink, true));
    const Seen before = Look();

    const MixerState saved = TakeMixerForSinging(volume);
    EXPECT_EQ(Card("hw:0", "Mic Playback Switch"), 0) << "the card's monitor is muted while the player runs";
    EXPECT_EQ(m_daemon.Muted(Kind::Source, kMicSource), false);
    EXPECT_EQ(m_daemon.Muted(Kind::Sink, kSpeakersSink), false);

    // The player's settings move the levels meanwhile.
    volume->SetRecMicVol(10000);
    volume->SetPlayMicVol(65500);
    RestoreMixerState(volume, saved);
    EXPECT_EQ(Look(), before);
    volume->Release();
}

TEST(PlayerMixerWithoutObject, NothingIsReadOrWritten) {
    const MixerState state = TakeMixerForSinging(nullptr);
    EXPECT_FALSE(state.recordMute.has_value());
    RestoreMixerState(nullptr, state);
}

}  // namespace
