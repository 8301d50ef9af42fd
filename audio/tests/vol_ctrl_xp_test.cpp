/*
 * Drives CVolCtrlXP against fake ALSA cards and a private PulseAudio daemon, checking results on
 * the card or daemon as well as through the object's own getters. The first mixer name given to
 * the constructor serves both playback and recording until SelectPlayDevice or SelectRecDevice
 * picks another. Volumes run from 0 to 65535 whatever range the control has, and a mute of 1 is a
 * switch value of 0. Output variables start at 7, which no successful call here returns, so an
 * untouched output can be told from a written one.
 */
#include "vol_ctrl_xp.h"

#include "sound_fixture.h"

namespace {

using namespace karvo::audio::testing;

class VolCtrlXPTest : public SoundFixture {};

TEST_F(VolCtrlXPTest, FirstCardIsBothDevicesAndItsControlsTakeTheFixedSlots) {
    CVolCtrlXP control({kFakeHdaCard, kFakeUsbCard});
    struct VolumeSlot {
        const char* slot;
        HRESULT (CVolCtrlBase::*set)(ULONG);
        HRESULT (CVolCtrlBase::*get)(ULONG*);
        const char* control;
        long top;
    };
    const VolumeSlot volumes[] = {
        {"master", &CVolCtrlBase::SetMixerVol, &CVolCtrlBase::GetMixerVol, "Master Playback Volume", 87},
        // No microphone line records here: the capture element stands in.
        {"recording", &CVolCtrlBase::SetRecMicVol, &CVolCtrlBase::GetRecMicVol, "Capture Volume", 63},
        {"monitor", &CVolCtrlBase::SetPlayMicVol, &CVolCtrlBase::GetPlayMicVol, "Mic Playback Volume", 31},
    };
    for (const VolumeSlot& s : volumes) {
        SCOPED_TRACE(s.slot);
        ULONG read = 7;
        EXPECT_EQ((control.*s.set)(0), S_OK);
        EXPECT_EQ(Card(kFakeHdaCard, s.control), 0);
        EXPECT_EQ((control.*s.get)(&read), S_OK);
        EXPECT_EQ(read, 0u);
        // 65535 is full scale. Kept in 16 bits, 70000 would become 4464 and set the master to
        // about 6 of 87.
        EXPECT_EQ((control.*s.set)(70000), S_OK);   // above full is full, never wrapped
        EXPECT_EQ(Card(kFakeHdaCard, s.control), s.top);
        EXPECT_EQ((control.*s.get)(&read), S_OK);
        EXPECT_EQ(read, 65535u);
        EXPECT_EQ((control.*s.set)(32768), S_OK);
        // Half scale goes to the nearest step: 32768 * 87 / 65535 is 43.5007, which gives 44, and
        // (87 + 1) / 2 is 44 too. Dropping the fraction would give 43.
        EXPECT_EQ(Card(kFakeHdaCard, s.control), (s.top + 1) / 2);
    }
    struct MuteSlot {
        const char* slot;
        HRESULT (CVolCtrlBase::*set)(LONG);
        HRESULT (CVolCtrlBase::*get)(LONG*);
        const char* control;
    };
    const MuteSlot mutes[] = {
        {"master", &CVolCtrlBase::SetMixerVolumeMute, &CVolCtrlBase::GetMixerVolumeMute, "Master Playback Switch"},
        {"recording", &CVolCtrlBase::SetRecMicMute, &CVolCtrlBase::GetRecMicMute, "Capture Switch"},
        {"monitor", &CVolCtrlBase::SetPlayMicMute, &CVolCtrlBase::GetPlayMicMute, "Mic Playback Switch"},
    };
    // The switch elements hold 1 for sound on, so setter and getter both have to invert. Looking
    // at the card between them catches a pair that forgets to invert on both sides and so still
    // agrees with itself.
    for (const MuteSlot& s : mutes) {
        SCOPED_TRACE(s.slot);
        LONG read = 7;
        EXPECT_EQ((control.*s.set)(1), S_OK);
        EXPECT_EQ(Card(kFakeHdaCard, s.control), 0);
        EXPECT_EQ((control.*s.get)(&read), S_OK);
        EXPECT_EQ(read, 1);
        EXPECT_EQ((control.*s.set)(0), S_OK);
        EXPECT_EQ(Card(kFakeHdaCard, s.control), 1);
        EXPECT_EQ((control.*s.get)(&read), S_OK);
        EXPECT_EQ(read, 0);
    }
}

TEST_F(VolCtrlXPTest, PulseAudioPlugInDeviceMovesItsSinkAndSource) {
    CVolCtrlXP control({kPulseSpeakersMixer});
    ULONG volume = 7;
    EXPECT_EQ(control.SetMixerVol(32768), S_OK);
    // PulseAudio's full volume is 65536, not 65535, so 32768 * 65536 / 65535 = 32768.5 lands on
    // 32769. On the way back 32769 * 65535 / 65536 is just under 32768.5 and gives 32768 again.
    EXPECT_EQ(m_daemon.Volume(Kind::Sink, kSpeakersSink), 32769u);
    EXPECT_EQ(control.GetMixerVol(&volume), S_OK);
    EXPECT_EQ(volume, 32768u);
    EXPECT_EQ(control.SetRecMicVol(65535), S_OK);
    EXPECT_EQ(m_daemon.Volume(Kind::Source, kMicSource), 65536u);
    EXPECT_EQ(control.SetMixerVolumeMute(1), S_OK);
    EXPECT_EQ(m_daemon.Muted(Kind::Sink, kSpeakersSink), true);
    EXPECT_EQ(control.SetRecMicMute(1), S_OK);
    EXPECT_EQ(m_daemon.Muted(Kind::Source, kMicSource), true);
    EXPECT_EQ(m_daemon.Muted(Kind::Sink, kHeadsetSink), false);
}

TEST_F(VolCtrlXPTest, DevicesAreChosenByTheirExactCardName) {
    CVolCtrlXP control({kFakeHdaCard, kFakeUsbCard});
    EXPECT_EQ(control.SelectPlayDevice(L"Karvo Fake USB Headset"), S_OK);
    EXPECT_EQ(control.SetMixerVol(65535), S_OK);
    EXPECT_EQ(Card(kFakeUsbCard, "Speaker Playback Volume"), 150);
    EXPECT_EQ(control.SelectRecDevice(L"Karvo Fake USB Headset"), S_OK);
    EXPECT_EQ(control.SetRecMicVol(65535), S_OK);   // its microphone line records
    EXPECT_EQ(Card(kFakeUsbCard, "Mic Capture Volume"), 35);
    EXPECT_EQ(control.SetRecMicMute(1), S_OK);
    EXPECT_EQ(Card(kFakeUsbCard, "Mic Capture Switch"), 0);

    // A prefix, another letter case, nothing or null: no device, and that side fails.
    ULONG volume = 7;
    // A failed selection does not fall back to the device chosen before: recording was on the USB
    // card, and its calls now fail.
    EXPECT_EQ(control.SelectRecDevice(L"Karvo Fake USB"), E_FAIL);
    EXPECT_EQ(control.GetRecMicVol(&volume), E_FAIL);
    EXPECT_EQ(control.SetRecMicMute(0), E_FAIL);
    EXPECT_EQ(control.SelectRecDevice(L"karvo fake hda"), E_FAIL);
    EXPECT_EQ(control.SelectPlayDevice(L""), E_FAIL);
    EXPECT_EQ(control.SetMixerVol(0), E_FAIL);
    EXPECT_EQ(control.SelectPlayDevice(nullptr), E_POINTER);
    // The failed GetRecMicVol left its output as it was, and the failed SetMixerVol(0) did not
    // reach the card chosen earlier, which still stands at 150.
    EXPECT_EQ(volume, 7u);
    EXPECT_EQ(Card(kFakeUsbCard, "Speaker Playback Volume"), 150);
}

// The boost may be a stepped gain or a plain switch. Switching on writes step 2 to a gain, not the
// top of its range, and 1 to a switch; switching off writes 0 to both.
TEST_F(VolCtrlXPTest, BoostControlsAreKnownByTheirNames) {
    struct Case {
        const char* card;
        const wchar_t* name;
        const char* control;   // the boost, and its value once switched on
        long on;
        const char* still;     // a control that must not move
    };
    const Case cases[] = {
        {kFakeHdaCard, L"Karvo Fake HDA", "Mic Boost Volume", 2, "Capture Volume"},   // +20 dB of 0..30
        {kFakeUsbCard, L"Karvo Fake USB Headset", "Headset Mic Boost Volume", 2, "Auto Gain Control Capture Switch"},
        // The later of two boosts, an upper-case "mic boost" switch, is the one.
        {kFakeTwinCard, L"Karvo Fake Twin Mic", "MIC BOOST Capture Switch", 1, "Mic Boost Volume"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        ResetFakeCards();
        CVolCtrlXP control({c.card});
        ASSERT_EQ(control.SelectRecDevice(c.name), S_OK);
        // Read before the boost calls and compared at the end, so the check holds whatever value
        // the card starts with.
        std::optional<long> still = Card(c.card, c.still);
        LONG supported = 7, boost = 7;
        EXPECT_EQ(control.IsSupportRecMicBoost(&supported), S_OK);
        EXPECT_EQ(supported, 1);
        EXPECT_EQ(control.SetRecMicBoost(1), S_OK);
        EXPECT_EQ(Card(c.card, c.control), c.on);
        EXPECT_EQ(control.GetRecMicBoost(&boost), S_OK);
        EXPECT_EQ(boost, 1);
        EXPECT_EQ(control.SetPlayMicBoost(0), S_OK);   // the card's one boost serves both sides
        EXPECT_EQ(Card(c.card, c.control), 0);
        EXPECT_EQ(control.GetRecMicBoost(&boost), S_OK);
        EXPECT_EQ(boost, 0);
        EXPECT_EQ(Card(c.card, c.still), still);
    }
}

// The twin card has two microphone lines in its playback mix. Full volume shows up as 31 on the
// rear line while the front line reads 1, so the write went to one line and not to both.
TEST_F(VolCtrlXPTest, LaterMicrophoneLineOfThePlaybackMixIsTheMonitor) {
    CVolCtrlXP control({kFakeTwinCard});
    EXPECT_EQ(control.SetPlayMicVol(65535), S_OK);
    EXPECT_EQ(Card(kFakeTwinCard, "Rear Mic Playback Volume"), 31);
    EXPECT_EQ(Card(kFakeTwinCard, "Front Mic Playback Volume"), 1);
    EXPECT_EQ(control.SetPlayMicMute(0), S_OK);
    EXPECT_EQ(Card(kFakeTwinCard, "Rear Mic Playback Switch"), 1);
    EXPECT_EQ(Card(kFakeTwinCard, "Front Mic Playback Switch"), 0);
}

// Codes and outputs differ from slot to slot. Both IsSupport slots write 0, yet one answers
// E_NOTIMPL and the other E_FAIL, and they keep those codes for a null pointer. Of the two
// getters, GetRecMicBoost writes 0 while GetPlayMicBoost leaves the 7 in place.
TEST_F(VolCtrlXPTest, DeviceWithoutBoostOrMonitorAnswersWithTheCodesOfEachSlot) {
    CVolCtrlXP control({kPulseSpeakersMixer});
    LONG value = 7;
    EXPECT_EQ(control.IsSupportPlayMicBoost(&value), E_NOTIMPL);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(control.IsSupportPlayMicBoost(nullptr), E_NOTIMPL);
    value = 7;
    EXPECT_EQ(control.IsSupportRecMicBoost(&value), E_FAIL);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(control.IsSupportRecMicBoost(nullptr), E_FAIL);
    value = 7;
    EXPECT_EQ(control.GetRecMicBoost(&value), E_FAIL);
    EXPECT_EQ(value, 0);
    value = 7;
    EXPECT_EQ(control.GetPlayMicBoost(&value), E_FAIL);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(control.SetRecMicBoost(1), E_FAIL);
    EXPECT_EQ(control.SetPlayMicBoost(1), E_FAIL);
    EXPECT_EQ(control.SetPlayMicVol(100), E_FAIL);
    EXPECT_EQ(control.GetPlayMicMute(&value), E_FAIL);
}

// The name given is the part of the control name before the direction and kind: Line in a playback
// volume call means the control "Line Playback Volume". Letter case counts, so LINE finds nothing.
TEST_F(VolCtrlXPTest, NamedLinesAreControlsOfThatExactNameOnTheirSide) {
    CVolCtrlXP control({kFakeHdaCard});
    ULONG volume = 7;
    LONG muted = 7;
    EXPECT_EQ(control.SetPlayLineVol(L"Line", 65535), S_OK);
    EXPECT_EQ(Card(kFakeHdaCard, "Line Playback Volume"), 31);
    EXPECT_EQ(control.GetPlayLineVol(L"Line", &volume), S_OK);
    EXPECT_EQ(volume, 65535u);
    EXPECT_EQ(control.SetRecLineMute(L"Line", 1), S_OK);
    EXPECT_EQ(Card(kFakeHdaCard, "Line Capture Switch"), 0);
    EXPECT_EQ(control.GetRecLineMute(L"Line", &muted), S_OK);
    EXPECT_EQ(muted, 1);
    EXPECT_EQ(control.SetRecLineVol(L"Mic", 100), E_FAIL);   // no capture volume of that name
    EXPECT_EQ(control.SetPlayLineMute(L"LINE", 1), E_FAIL);
    // For named lines a null output pointer gives E_FAIL, unlike the fixed slots, which answer
    // E_POINTER. Here E_POINTER is the answer to a null name.
    EXPECT_EQ(control.GetPlayLineMute(L"Line", nullptr), E_FAIL);
    EXPECT_EQ(control.GetRecLineVol(L"Line", nullptr), E_FAIL);
    EXPECT_EQ(control.SetPlayLineMute(nullptr, 1), E_POINTER);
    EXPECT_EQ(Card(kFakeHdaCard, "Line Playback Switch"), 0);
}

TEST_F(VolCtrlXPTest, GettersWithoutAPlaceForTheirValueFail) {
    CVolCtrlXP control({kFakeHdaCard});
    EXPECT_EQ(control.GetMixerVol(nullptr), E_POINTER);
    EXPECT_EQ(control.GetMixerVolumeMute(nullptr), E_POINTER);
    EXPECT_EQ(control.GetRecMicVol(nullptr), E_POINTER);
    EXPECT_EQ(control.GetRecMicMute(nullptr), E_POINTER);
    EXPECT_EQ(control.GetPlayMicVol(nullptr), E_POINTER);
    EXPECT_EQ(control.GetPlayMicMute(nullptr), E_POINTER);
    EXPECT_EQ(control.GetPlayMicBoost(nullptr), E_POINTER);
    EXPECT_EQ(control.GetRecMicBoost(nullptr), E_POINTER);
}

TEST_F(VolCtrlXPTest, NoCardAtAllLeavesEverySlotFailing) {
    CVolCtrlXP control(std::vector<std::string>{});
    ULONG volume = 7;
    LONG value = 7;
    EXPECT_EQ(control.SetMixerVol(1), E_FAIL);
    EXPECT_EQ(control.GetMixerVol(&volume), E_FAIL);
    EXPECT_EQ(control.SetRecMicMute(1), E_FAIL);
    EXPECT_EQ(control.SetPlayMicVol(1), E_FAIL);
    EXPECT_EQ(control.SetRecMicBoost(1), E_FAIL);
    EXPECT_EQ(control.SetRecLineVol(L"Line", 1), E_FAIL);
    EXPECT_EQ(control.GetPlayLineMute(L"Line", &value), E_FAIL);
    // This name matches a fake card in the other tests, but selection looks in the list given to
    // the constructor, which is empty here.
    EXPECT_EQ(control.SelectPlayDevice(L"Karvo Fake HDA"), E_FAIL);
    EXPECT_EQ(volume, 7u);
    EXPECT_EQ(value, 7);
}

TEST_F(VolCtrlXPTest, ServerBehindThePlugInThatStopsFailsEachCallAndIsFoundAgain) {
    CVolCtrlXP control({kPulseSpeakersMixer});
    ULONG volume = 7;
    m_daemon.Stop();
    // Both calls together must fail within kCallBound, so a stopped server has to be noticed
    // rather than waited for.
    EXPECT_LT(Timed([&] {
                  EXPECT_EQ(control.SetMixerVol(100), E_FAIL);
                  EXPECT_EQ(control.GetRecMicVol(&volume), E_FAIL);
              }),
              kCallBound);
    ASSERT_TRUE(m_daemon.Restart()) << m_daemon.Error();
    // The same object is used after the restart with no new selection, so it has to find the
    // server again by itself.
    EXPECT_EQ(control.SetMixerVol(65535), S_OK);
    EXPECT_EQ(m_daemon.Volume(Kind::Sink, kSpeakersSink), 65536u);
}

}  // namespace
