/*
 * Drives CVolCtrlVista against a private PulseAudio daemon and fake ALSA cards, then reads the
 * daemon or the card directly to see what really moved. Master and recording volumes and mutes
 * land on PulseAudio devices, while the microphone monitor, the boost and the named lines land on
 * the mixer of the card behind the chosen device. Most tests state that link themselves through
 * Adapters; the on-card test leaves it to the class. The last tests take the device or the server
 * away and check that calls fail, in bounded time where the server hangs, and recover once it is
 * back.
 */
#include "vol_ctrl_vista.h"

#include <cstdlib>
#include <map>

#include "sound_fixture.h"

namespace {

using karvo::audio::PulseDevice;
using namespace karvo::audio::testing;

// Which fake card stands behind which PulseAudio device.
AdapterMixerFinder Adapters(std::map<std::string, std::string> cards) {
    // The map is captured by copy because the finder outlives this call. A device that is not
    // listed gets an empty string, which stands for having no card.
    return [cards](const PulseDevice& device) {
        auto found = cards.find(device.name);
        return found == cards.end() ? std::string() : found->second;
    };
}

class VolCtrlVistaTest : public SoundFixture {
protected:
    // Without cards only the PulseAudio side can work, which is enough for tests of volumes, mutes
    // and device choice.
    std::unique_ptr<CVolCtrlVista> Make(std::map<std::string, std::string> cards = {}) {
        return std::make_unique<CVolCtrlVista>(nullptr, Adapters(std::move(cards)));
    }
};

TEST_F(VolCtrlVistaTest, MasterAndRecordingVolumesAndMutesMoveTheDefaultSinkAndSource) {
    std::unique_ptr<CVolCtrlVista> control = Make();
    struct Case {
        ULONG volume;
        uint32_t pulse;   // what the device then holds
        ULONG readBack;
    };
    // Volumes going out are rounded up: 32768 * 65536 / 65535 = 32768.5 is stored as 32769, and
    // reading cuts 32769 * 65535 / 65536 = 32768.49 back to 32768. Zero stays exactly zero, and
    // 70000 is capped at full, so it reads back as 65535 and not as the number that was set.
    const Case cases[] = {{0, 0, 0}, {1, 2, 1}, {32768, 32769, 32768}, {65535, 65536, 65535}, {70000, 65536, 65535}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        // No case here reads back as 7, so a getter that returns S_OK without writing its value is
        // noticed.
        ULONG master = 7, recording = 7;
        EXPECT_EQ(control->SetMixerVol(c.volume), S_OK);
        EXPECT_EQ(m_daemon.Volume(Kind::Sink, kSpeakersSink), c.pulse);
        EXPECT_EQ(control->GetMixerVol(&master), S_OK);
        EXPECT_EQ(master, c.readBack);
        EXPECT_EQ(control->SetRecMicVol(c.volume), S_OK);
        EXPECT_EQ(m_daemon.Volume(Kind::Source, kMicSource), c.pulse);
        EXPECT_EQ(control->GetRecMicVol(&recording), S_OK);
        EXPECT_EQ(recording, c.readBack);
    }
    // Any nonzero value mutes, but the getters answer only 0 or 1, so 5 reads back as 1. The order
    // makes each round change the state the one before it left.
    for (LONG mute : {1, 0, 5}) {
        SCOPED_TRACE(mute);
        LONG master = 7, recording = 7;
        EXPECT_EQ(control->SetMixerVolumeMute(mute), S_OK);
        EXPECT_EQ(m_daemon.Muted(Kind::Sink, kSpeakersSink), mute != 0);
        EXPECT_EQ(control->GetMixerVolumeMute(&master), S_OK);
        EXPECT_EQ(master, mute != 0 ? 1 : 0);
        EXPECT_EQ(control->SetRecMicMute(mute), S_OK);
        EXPECT_EQ(m_daemon.Muted(Kind::Source, kMicSource), mute != 0);
        EXPECT_EQ(control->GetRecMicMute(&recording), S_OK);
        EXPECT_EQ(recording, mute != 0 ? 1 : 0);
    }
    // The other devices were not touched.
    EXPECT_EQ(m_daemon.Volume(Kind::Sink, kHeadsetSink), karvo::audio::kPulseVolumeNorm);
    // The line source shares its kind with the microphone, so a mute sent to all sources would
    // show here.
    EXPECT_EQ(m_daemon.Muted(Kind::Source, kLineSource), false);
}

TEST_F(VolCtrlVistaTest, DevicesChosenByPartOfTheirNameTakeTheLaterCalls) {
    std::unique_ptr<CVolCtrlVista> control = Make();
    // Part of the device's description is enough; from here on the calls go to the chosen devices
    // instead of the defaults.
    EXPECT_EQ(control->SelectPlayDevice(L"耳机"), S_OK);
    EXPECT_EQ(control->SelectRecDevice(L"线路输入"), S_OK);
    EXPECT_EQ(control->SetMixerVol(16384), S_OK);
    EXPECT_EQ(control->SetRecMicMute(1), S_OK);
    EXPECT_EQ(m_daemon.Volume(Kind::Sink, kHeadsetSink), 16385u);
    // The default sink keeps its full volume, so the choice replaces the default and does not add
    // to it.
    EXPECT_EQ(m_daemon.Volume(Kind::Sink, kSpeakersSink), karvo::audio::kPulseVolumeNorm);
    EXPECT_EQ(m_daemon.Muted(Kind::Source, kLineSource), true);
    EXPECT_EQ(m_daemon.Muted(Kind::Source, kMicSource), false);

    // A name that matches nothing (letter case counts, monitors are no inputs) changes
    // nothing; later calls still go to the chosen devices.
    EXPECT_EQ(control->SelectPlayDevice(L"karvo test"), E_NOTIMPL);
    EXPECT_EQ(control->SelectRecDevice(L"Monitor of"), E_NOTIMPL);
    // Three failures are kept apart: a null name is E_POINTER, a name without a match is
    // E_NOTIMPL, and a server that cannot be asked is E_FAIL.
    EXPECT_EQ(control->SelectRecDevice(nullptr), E_POINTER);
    EXPECT_EQ(control->SetMixerVol(0), S_OK);
    EXPECT_EQ(m_daemon.Volume(Kind::Sink, kHeadsetSink), 0u);

    // A name cut to the wave device length still finds its device; an empty one the first.
    EXPECT_EQ(control->SelectPlayDevice(L"Karvo Test Speakers with a Desc"), S_OK);
    // The headset is already at 0, so only the speakers' volume, still full until now, can show
    // that the choice moved.
    EXPECT_EQ(control->SetMixerVol(0), S_OK);
    EXPECT_EQ(m_daemon.Volume(Kind::Sink, kSpeakersSink), 0u);
    EXPECT_EQ(control->SelectRecDevice(L""), S_OK);
    EXPECT_EQ(control->SetRecMicMute(1), S_OK);
    EXPECT_EQ(m_daemon.Muted(Kind::Source, kMicSource), true);
}

TEST_F(VolCtrlVistaTest, DefaultSourceThatIsAMonitorGivesWayToTheFirstInput) {
    // A monitor source records what a sink plays and is no input, so it must not receive the
    // microphone volume even when it is the default.
    ASSERT_TRUE(m_daemon.Pactl({"set-default-source", std::string(kHeadsetSink) + ".monitor"}));
    std::unique_ptr<CVolCtrlVista> control = Make();
    EXPECT_EQ(control->SetRecMicVol(100), S_OK);
    // 100 rounded up to the PulseAudio scale is 101.
    EXPECT_EQ(m_daemon.Volume(Kind::Source, kMicSource), 101u);
}

TEST_F(VolCtrlVistaTest, MonitorFollowsTheDecibelScaleOfTheCardsMicrophoneInThePlaybackMix) {
    // The card is tied to the sink, not the source: the monitor is the microphone heard in the
    // playback mix, so it is looked up through the playback device.
    std::unique_ptr<CVolCtrlVista> control = Make({{kSpeakersSink, kFakeHdaCard}});
    // -34.5 .. +12 dB in 1.5 dB steps: 0 is the lowest step, 65535 the highest.
    EXPECT_EQ(control->SetPlayMicVol(0), S_OK);
    EXPECT_EQ(Card(kFakeHdaCard, "Mic Playback Volume"), 0);
    EXPECT_EQ(control->SetPlayMicVol(65535), S_OK);
    // The range of 46.5 dB divided by 1.5 dB gives 31 steps above step 0.
    EXPECT_EQ(Card(kFakeHdaCard, "Mic Playback Volume"), 31);
    for (ULONG volume : {65535u, 40000u, 20000u, 3000u, 0u}) {
        SCOPED_TRACE(volume);
        ULONG read = 0;
        ASSERT_EQ(control->SetPlayMicVol(volume), S_OK);
        ASSERT_EQ(control->GetPlayMicVol(&read), S_OK);
        // The card can only hold whole steps, and the choice goes to the step below, so a volume
        // read back is never louder than the one set.
        EXPECT_LE(read, volume);
        // Near the top a step of 1.5 dB is a factor of 0.841, or about 10400 of 65535, hence the
        // margin of 12000. It is added to the value read because volume - 12000 would wrap below
        // zero for the unsigned 3000.
        EXPECT_GE(read + 12000, volume);   // at most one step (1.5 dB of amplitude) below
    }
    // Half the amplitude range is 20 log10(0.5 A(12 dB)) = about 6 dB: step 27.
    EXPECT_EQ(control->SetPlayMicVol(32768), S_OK);
    // Halfway between the amplitudes of -34.5 dB (0.019) and +12 dB (3.98) lies 2.00, which is
    // 6.02 dB. Step 27 is -34.5 + 27 * 1.5 = 6.0 dB, the highest step not above it.
    EXPECT_EQ(Card(kFakeHdaCard, "Mic Playback Volume"), 27);

    LONG muted = 7;
    EXPECT_EQ(control->SetPlayMicMute(1), S_OK);
    // The card's switch means sound on, the opposite of mute, so muting writes 0.
    EXPECT_EQ(Card(kFakeHdaCard, "Mic Playback Switch"), 0);
    EXPECT_EQ(control->GetPlayMicMute(&muted), S_OK);
    EXPECT_EQ(muted, 1);
    EXPECT_EQ(control->SetPlayMicMute(0), S_OK);
    EXPECT_EQ(Card(kFakeHdaCard, "Mic Playback Switch"), 1);
}

TEST_F(VolCtrlVistaTest, CardWithoutAMicrophoneInThePlaybackMixHasNoMonitor) {
    // Two ways to have no monitor: a card that lacks the control, and no card at all. Both must
    // fail alike.
    for (const char* card : {kFakeUsbCard, ""}) {
        SCOPED_TRACE(card);
        std::unique_ptr<CVolCtrlVista> control = Make({{kSpeakersSink, card}});
        ULONG volume = 7;
        LONG muted = 7;
        EXPECT_EQ(control->SetPlayMicVol(1000), E_FAIL);
        EXPECT_EQ(control->SetPlayMicMute(1), E_FAIL);
        EXPECT_EQ(control->GetPlayMicVol(&volume), E_FAIL);
        EXPECT_EQ(control->GetPlayMicMute(&muted), E_FAIL);
        // These getters leave the caller's variable as it was when they fail.
        EXPECT_EQ(volume, 7u);
        EXPECT_EQ(muted, 7);
    }
}

TEST_F(VolCtrlVistaTest, BoostIsTheCardsGainControlOrItsTenDecibelStepGain) {
    struct Case {
        const char* card;
        LONG supported;
        HRESULT result;       // of setting and reading: the gain control's, E_FAIL without one
        const char* moved;    // the control that switching the boost on moves, and its value
        long movedTo;
        const char* still;    // a control that must not move
    };
    const Case cases[] = {
        // A 0..30 dB gain in 10 dB steps: on is +20 dB, but there is no switch to answer.
        {kFakeHdaCard, 1, E_FAIL, "Mic Boost Volume", 2, "Mic Playback Volume"},
        // An automatic gain control ahead of such a gain: only the switch moves.
        {kFakeUsbCard, 1, S_OK, "Auto Gain Control Capture Switch", 1, "Headset Mic Boost Volume"},
        // A 0..36 dB gain is no boost.
        {kFakeTwinCard, 0, E_FAIL, nullptr, 0, "Mic Boost Volume"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        // The fake cards keep their values between cases, so each case starts from the configured
        // ones, and the value in still is read only after this reset.
        ResetFakeCards();
        std::unique_ptr<CVolCtrlVista> control = Make({{kMicSource, c.card}});
        std::optional<long> still = Card(c.card, c.still);
        LONG supported = 7, boost = 7;
        EXPECT_EQ(control->IsSupportRecMicBoost(&supported), S_OK);
        EXPECT_EQ(supported, c.supported);
        // On the first card the call reports E_FAIL although it does move the gain: the result
        // speaks for the gain control switch alone. Callers cannot take the failure to mean that
        // nothing changed.
        EXPECT_EQ(control->SetRecMicBoost(1), c.result);
        EXPECT_EQ(control->GetRecMicBoost(&boost), c.result);
        // The card without a boost has no control to watch; for it only the results and the
        // untouched gain count. For the others the getter fills in boost even where it returns
        // E_FAIL.
        if (c.moved) {
            EXPECT_EQ(Card(c.card, c.moved), c.movedTo);
            EXPECT_EQ(boost, 1);
            EXPECT_EQ(control->SetRecMicBoost(0), c.result);
            EXPECT_EQ(Card(c.card, c.moved), 0);
            EXPECT_EQ(control->GetRecMicBoost(&boost), c.result);
            EXPECT_EQ(boost, 0);
        }
        EXPECT_EQ(Card(c.card, c.still), still);
    }
}

TEST_F(VolCtrlVistaTest, RecordingDeviceChoiceFindsTheBoostOfItsCard) {
    // The two sources stand on cards with opposite answers, so the support flag can only change if
    // the card is looked up again after the choice.
    std::unique_ptr<CVolCtrlVista> control = Make({{kMicSource, kFakeTwinCard}, {kLineSource, kFakeHdaCard}});
    LONG supported = 7;
    EXPECT_EQ(control->IsSupportRecMicBoost(&supported), S_OK);
    EXPECT_EQ(supported, 0);
    ASSERT_EQ(control->SelectRecDevice(L"Line In"), S_OK);
    EXPECT_EQ(control->IsSupportRecMicBoost(&supported), S_OK);
    EXPECT_EQ(supported, 1);
}

TEST_F(VolCtrlVistaTest, PlaybackBoostIsNotOffered) {
    std::unique_ptr<CVolCtrlVista> control = Make({{kSpeakersSink, kFakeHdaCard}, {kMicSource, kFakeHdaCard}});
    LONG value = 7;
    EXPECT_EQ(control->IsSupportPlayMicBoost(&value), E_NOTIMPL);
    EXPECT_EQ(control->GetPlayMicBoost(&value), E_NOTIMPL);
    EXPECT_EQ(control->SetPlayMicBoost(1), E_NOTIMPL);
    // Neither getter wrote anything before refusing.
    EXPECT_EQ(value, 7);
}

TEST_F(VolCtrlVistaTest, NamedLinesAreTheCardsControlsOfThatExactName) {
    // Sink and source share one card, so a playback call that reached the capture control of the
    // same line, or the reverse, would show in the card's values.
    std::unique_ptr<CVolCtrlVista> control = Make({{kSpeakersSink, kFakeHdaCard}, {kMicSource, kFakeHdaCard}});
    ULONG volume = 7;
    LONG muted = 7;
    EXPECT_EQ(control->SetPlayLineVol(L"Line", 65535), S_OK);
    EXPECT_EQ(Card(kFakeHdaCard, "Line Playback Volume"), 31);
    EXPECT_EQ(control->GetPlayLineVol(L"Line", &volume), S_OK);
    EXPECT_EQ(volume, 65535u);
    // Mute off turns the card's switch on.
    EXPECT_EQ(control->SetPlayLineMute(L"Line", 0), S_OK);
    EXPECT_EQ(Card(kFakeHdaCard, "Line Playback Switch"), 1);
    EXPECT_EQ(control->SetRecLineMute(L"Line", 1), S_OK);
    EXPECT_EQ(Card(kFakeHdaCard, "Line Capture Switch"), 0);
    EXPECT_EQ(control->GetRecLineMute(L"Line", &muted), S_OK);
    EXPECT_EQ(muted, 1);
    EXPECT_EQ(control->SetRecLineVol(L"Line", 0), S_OK);
    EXPECT_EQ(Card(kFakeHdaCard, "Line Capture Volume"), 0);

    EXPECT_EQ(control->SetPlayLineVol(L"line", 100), E_FAIL);       // letter case counts
    EXPECT_EQ(control->SetRecLineMute(L"Master", 1), E_FAIL);       // no capture control of that name
    EXPECT_EQ(control->GetPlayLineMute(L"Nowhere", &muted), E_FAIL);
    EXPECT_EQ(control->SetPlayLineVol(nullptr, 100), E_POINTER);
    // The calls refused above left the value set at the start.
    EXPECT_EQ(Card(kFakeHdaCard, "Line Playback Volume"), 31);
}

TEST_F(VolCtrlVistaTest, GettersWithoutAPlaceForTheirValueFail) {
    // Cards stand behind both devices, so a missing control cannot be what makes the line and
    // monitor getters fail.
    std::unique_ptr<CVolCtrlVista> control = Make({{kSpeakersSink, kFakeHdaCard}, {kMicSource, kFakeHdaCard}});
    EXPECT_EQ(control->GetMixerVol(nullptr), E_POINTER);
    EXPECT_EQ(control->GetMixerVolumeMute(nullptr), E_POINTER);
    EXPECT_EQ(control->GetRecMicVol(nullptr), E_POINTER);
    EXPECT_EQ(control->GetRecMicMute(nullptr), E_POINTER);
    EXPECT_EQ(control->GetPlayMicVol(nullptr), E_POINTER);
    EXPECT_EQ(control->GetPlayMicMute(nullptr), E_POINTER);
    EXPECT_EQ(control->IsSupportRecMicBoost(nullptr), E_POINTER);
    // With this card the getter returns E_FAIL even for a good pointer, so E_POINTER shows that
    // the pointer is checked first.
    EXPECT_EQ(control->GetRecMicBoost(nullptr), E_POINTER);
    EXPECT_EQ(control->GetRecLineMute(L"Line", nullptr), E_POINTER);
    EXPECT_EQ(control->GetRecLineVol(L"Line", nullptr), E_POINTER);
    EXPECT_EQ(control->GetPlayLineMute(L"Line", nullptr), E_POINTER);
    EXPECT_EQ(control->GetPlayLineVol(L"Line", nullptr), E_POINTER);
}

TEST_F(VolCtrlVistaTest, ChosenDeviceThatGoesAwayFailsAndWorksAgainWhenItIsBack) {
    const NullDevice usb{NullDevice::Kind::Sink, "karvo_usb_out", "USB Speaker", ""};
    // The module number is kept because unloading it is what makes the sink vanish.
    std::optional<uint32_t> module = m_daemon.LoadNullDevice(usb);
    ASSERT_TRUE(module);
    std::unique_ptr<CVolCtrlVista> control = Make();
    ASSERT_EQ(control->SelectPlayDevice(L"USB Speaker"), S_OK);
    ASSERT_TRUE(m_daemon.UnloadModule(*module));

    ULONG volume = 7;
    EXPECT_EQ(control->SetMixerVol(100), E_FAIL);
    EXPECT_EQ(control->GetMixerVol(&volume), E_FAIL);
    // With the server there but the device gone, this getter has set the value to 0 by the time it
    // fails, so callers must look at the result and not at the volume.
    EXPECT_EQ(volume, 0u);
    // A lost choice does not fall back to the default sink, which would change a device nobody
    // picked.
    EXPECT_EQ(m_daemon.Volume(Kind::Sink, kSpeakersSink), karvo::audio::kPulseVolumeNorm);

    ASSERT_TRUE(m_daemon.LoadNullDevice(usb));
    // To the daemon the reloaded sink is a new object, yet the earlier choice finds it without
    // another SelectPlayDevice.
    EXPECT_EQ(control->SetMixerVol(100), S_OK);
    EXPECT_EQ(m_daemon.Volume(Kind::Sink, "karvo_usb_out"), 101u);
}

TEST_F(VolCtrlVistaTest, ServerThatDiesOrHangsFailsEveryCallInBoundedTimeAndIsFoundAgain) {
    std::unique_ptr<CVolCtrlVista> control = Make();
    ULONG volume = 0;
    LONG muted = 0;
    m_daemon.Stop();
    // Three calls share one bound of five time-outs, so even if each waited its full time they
    // would fit.
    EXPECT_LT(Timed([&] {
                  EXPECT_EQ(control->SetMixerVol(100), E_FAIL);
                  EXPECT_EQ(control->GetRecMicMute(&muted), E_FAIL);
                  EXPECT_EQ(control->SelectPlayDevice(L"耳机"), E_FAIL);
              }),
              kCallBound);
    ASSERT_TRUE(m_daemon.Restart()) << m_daemon.Error();
    // The same control object works again after the restart, so it has to make a new connection by
    // itself.
    EXPECT_EQ(control->SetMixerVol(100), S_OK);
    EXPECT_EQ(m_daemon.Volume(Kind::Sink, kSpeakersSink), 101u);

    ASSERT_TRUE(m_daemon.Freeze());
    // A frozen daemon keeps its socket but does not answer, so a call can end only by its
    // time-out. Each one is measured alone.
    EXPECT_LT(Timed([&] { EXPECT_EQ(control->GetMixerVol(&volume), E_FAIL); }), kCallBound);
    EXPECT_LT(Timed([&] { EXPECT_EQ(control->SetRecMicMute(1), E_FAIL); }), kCallBound);
    EXPECT_LT(Timed([&] { EXPECT_EQ(control->SelectRecDevice(L"Line"), E_FAIL); }), kCallBound);
    ASSERT_TRUE(m_daemon.Thaw());
    // After a time-out the object must still be usable once the server answers.
    EXPECT_EQ(control->GetMixerVol(&volume), S_OK);
}

class VolCtrlVistaOnCardTest : public OnCardSoundFixture {};

TEST_F(VolCtrlVistaOnCardTest, CardBehindADeviceIsFoundByItsNumber) {
    // Built without a finder, so the class's own search is tested: it has to get from the sink's
    // alsa.card=0 to the mixer hw:0.
    CVolCtrlVista control;
    LONG supported = 7;
    EXPECT_EQ(control.SetPlayMicVol(65535), S_OK);
    EXPECT_EQ(Card("hw:0", "Mic Playback Volume"), 31);
    EXPECT_EQ(control.IsSupportRecMicBoost(&supported), S_OK);
    EXPECT_EQ(supported, 1);
    // A device with no card behind it has no monitor.
    ASSERT_EQ(control.SelectPlayDevice(L"耳机"), S_OK);
    EXPECT_EQ(control.SetPlayMicVol(0), E_FAIL);
    // Had the search fallen back to card 0 for the headset, the volume would now be 0.
    EXPECT_EQ(Card("hw:0", "Mic Playback Volume"), 31);
}

TEST(VolCtrlVistaWithoutServer, ObjectHasNoDevicesAndEveryCallFails) {
    // Points the PulseAudio client at a socket that does not exist, so there is nothing to connect
    // to and no daemon is needed.
    setenv("PULSE_SERVER", "unix:/nonexistent/karvo/native", 1);
    CVolCtrlVista control;
    ULONG volume = 7;
    LONG value = 7;
    EXPECT_EQ(control.SetMixerVol(1), E_FAIL);
    EXPECT_EQ(control.GetRecMicVol(&volume), E_FAIL);
    EXPECT_EQ(control.SetPlayMicMute(1), E_FAIL);
    EXPECT_EQ(control.SetRecMicBoost(1), E_FAIL);
    // Unlike the other calls this one succeeds: without a device there is no card, and the plain
    // answer is that no boost is supported.
    EXPECT_EQ(control.IsSupportRecMicBoost(&value), S_OK);
    EXPECT_EQ(value, 0);
    // An empty name normally takes the first device; here there is no list to take it from.
    EXPECT_EQ(control.SelectPlayDevice(L""), E_FAIL);
    EXPECT_EQ(control.SetPlayLineMute(L"Line", 1), E_FAIL);
    EXPECT_EQ(volume, 7u);
}

}  // namespace
