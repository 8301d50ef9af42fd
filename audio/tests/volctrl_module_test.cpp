// KarvoVolCtrl as the programs load it: every slot of the four interfaces, called by its
// number, reads or moves what the contract says, on the private daemon's devices and the
// fake on-board card behind the default ones.
#include <cstdlib>

#include "karvo/components/vol_control.h"
#include "module_support.h"
#include "sound_fixture.h"
#include "vol_ctrl_choice.h"

namespace {

using namespace karvo::audio::testing;

class VolCtrlModuleTest : public OnCardSoundFixture {
protected:
    // The environment belongs to the whole process, so a backend chosen by one test would
    // otherwise steer the tests after it. TearDown runs even when an ASSERT has ended the test
    // body early.
    void TearDown() override { unsetenv(kVolCtrlBackendVariable); }

    PluginModule m_module{KARVO_VOLCTRL_MODULE};
};

TEST_F(VolCtrlModuleTest, ModuleExportsOnlyTheFourFunctions) {
    // Names would also be missing from a module that never loaded, so this has to hold first. The
    // two mangled names below are internal C++ functions that must stay invisible to the loading
    // program.
    ASSERT_TRUE(m_module.Loaded());
    EXPECT_FALSE(m_module.Exports("_Z17CreateVolCtrlImplv"));
    EXPECT_FALSE(m_module.Exports("_ZN5karvo5audio14AlsaCardMixersB5cxx11Ev"));
}

TEST_F(VolCtrlModuleTest, ComRulesHold) { ExpectComRules(m_module, CLSID_VolControl, IID_IVolControl); }

// CallSlot goes by position in the interface's method table. Slots 0 to 2 are QueryInterface,
// AddRef and Release, so each interface's own methods start at 3, and moving or inserting a method
// would break programs built against this order. Arguments are spelled as LONG or ULONG because a
// slot number brings no signature to convert them.
TEST_F(VolCtrlModuleTest, EverySlotReadsOrMovesItsValue) {
    ASSERT_TRUE(m_module.Loaded());
    IVolControl* volume = nullptr;
    ASSERT_EQ(m_module.Create(CLSID_VolControl, nullptr, IID_IVolControl, reinterpret_cast<void**>(&volume)), S_OK);
    IMicBoostCtrl* boost = nullptr;
    IDeviceSel* devices = nullptr;
    IVolControl2* lines = nullptr;
    ASSERT_EQ(volume->QueryInterface(IID_IMicBoostCtrl, reinterpret_cast<void**>(&boost)), S_OK);
    ASSERT_EQ(volume->QueryInterface(IID_IDeviceSel, reinterpret_cast<void**>(&devices)), S_OK);
    ASSERT_EQ(volume->QueryInterface(IID_IVolControl2, reinterpret_cast<void**>(&lines)), S_OK);
    IUnknown* identity = nullptr;
    ASSERT_EQ(lines->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    EXPECT_EQ(static_cast<void*>(identity), static_cast<void*>(boost));   // the first interface answers IUnknown
    identity->Release();

    ULONG value = 7;
    LONG flag = 7;
    // IVolControl
    ASSERT_TRUE(m_daemon.SetVolume(Kind::Sink, kSpeakersSink, 40000));
    // 40000 * 65535 / 65536 is 39999.39 and reads as 39999; further down 20000 gives 19999.69 and
    // reads as 19999, so reading drops the fraction. The value is planted in the daemon directly,
    // so a getter cannot pass by returning what a setter stored.
    EXPECT_EQ(CallSlot(volume, 3, &value), S_OK);   // GetMixerVol
    EXPECT_EQ(value, 39999u);
    EXPECT_EQ(CallSlot(volume, 4, ULONG{32768}), S_OK);   // SetMixerVol
    EXPECT_EQ(m_daemon.Volume(Kind::Sink, kSpeakersSink), 32769u);
    ASSERT_TRUE(m_daemon.SetMuted(Kind::Sink, kSpeakersSink, true));
    EXPECT_EQ(CallSlot(volume, 5, &flag), S_OK);   // GetMixerVolumeMute
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(CallSlot(volume, 6, LONG{0}), S_OK);   // SetMixerVolumeMute
    EXPECT_EQ(m_daemon.Muted(Kind::Sink, kSpeakersSink), false);
    ASSERT_TRUE(m_daemon.SetVolume(Kind::Source, kMicSource, 20000));
    EXPECT_EQ(CallSlot(volume, 7, &value), S_OK);   // GetRecMicVol
    EXPECT_EQ(value, 19999u);
    EXPECT_EQ(CallSlot(volume, 8, ULONG{65535}), S_OK);   // SetRecMicVol
    EXPECT_EQ(m_daemon.Volume(Kind::Source, kMicSource), 65536u);
    ASSERT_TRUE(m_daemon.SetMuted(Kind::Source, kMicSource, true));
    EXPECT_EQ(CallSlot(volume, 9, &flag), S_OK);   // GetRecMicMute
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(CallSlot(volume, 10, LONG{0}), S_OK);   // SetRecMicMute
    EXPECT_EQ(m_daemon.Muted(Kind::Source, kMicSource), false);
    // The monitor slots act on the card hw:0, not on the daemon that answered for the master and
    // recording slots above.
    EXPECT_EQ(CallSlot(volume, 11, ULONG{65535}), S_OK);   // SetPlayMicVol
    EXPECT_EQ(Card("hw:0", "Mic Playback Volume"), 31);
    ASSERT_TRUE(WriteCardControl("hw:0", "Mic Playback Volume", 0));
    EXPECT_EQ(CallSlot(volume, 12, &value), S_OK);   // GetPlayMicVol
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(CallSlot(volume, 13, LONG{0}), S_OK);   // SetPlayMicMute
    EXPECT_EQ(Card("hw:0", "Mic Playback Switch"), 1);
    ASSERT_TRUE(WriteCardControl("hw:0", "Mic Playback Switch", 0));
    EXPECT_EQ(CallSlot(volume, 14, &flag), S_OK);   // GetPlayMicMute
    EXPECT_EQ(flag, 1);

    // IMicBoostCtrl: the card's 0..30 dB gain is the recording boost; it has no switch to
    // answer for it, so reading and setting it report E_FAIL.
    EXPECT_EQ(CallSlot(boost, 3, &flag), S_OK);   // IsSupportRecMicBoost
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(CallSlot(boost, 5, LONG{1}), E_FAIL);   // SetRecMicBoost
    EXPECT_EQ(Card("hw:0", "Mic Boost Volume"), 2);
    flag = 7;
    // The call fails and still writes the true state, 1, so the code alone does not tell whether
    // the output was set. The play-side slots below leave the 7 alone.
    EXPECT_EQ(CallSlot(boost, 4, &flag), E_FAIL);   // GetRecMicBoost
    EXPECT_EQ(flag, 1);
    flag = 7;
    EXPECT_EQ(CallSlot(boost, 6, &flag), E_NOTIMPL);   // IsSupportPlayMicBoost
    EXPECT_EQ(CallSlot(boost, 7, &flag), E_NOTIMPL);   // GetPlayMicBoost
    EXPECT_EQ(CallSlot(boost, 8, LONG{1}), E_NOTIMPL);   // SetPlayMicBoost
    EXPECT_EQ(flag, 7);

    // IVolControl2
    EXPECT_EQ(CallSlot(lines, 3, L"Line", LONG{1}), S_OK);   // SetRecLineMute
    EXPECT_EQ(Card("hw:0", "Line Capture Switch"), 0);
    EXPECT_EQ(CallSlot(lines, 4, L"Line", &flag), S_OK);   // GetRecLineMute
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(CallSlot(lines, 5, L"Line", ULONG{0}), S_OK);   // SetRecLineVol
    EXPECT_EQ(Card("hw:0", "Line Capture Volume"), 0);
    ASSERT_TRUE(WriteCardControl("hw:0", "Line Capture Volume", 31));
    EXPECT_EQ(CallSlot(lines, 6, L"Line", &value), S_OK);   // GetRecLineVol
    EXPECT_EQ(value, 65535u);
    EXPECT_EQ(CallSlot(lines, 7, L"Line", LONG{0}), S_OK);   // SetPlayLineMute
    EXPECT_EQ(Card("hw:0", "Line Playback Switch"), 1);
    EXPECT_EQ(CallSlot(lines, 8, L"Line", &flag), S_OK);   // GetPlayLineMute
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(CallSlot(lines, 9, L"Line", ULONG{65535}), S_OK);   // SetPlayLineVol
    EXPECT_EQ(Card("hw:0", "Line Playback Volume"), 31);
    ASSERT_TRUE(WriteCardControl("hw:0", "Line Playback Volume", 0));
    EXPECT_EQ(CallSlot(lines, 10, L"Line", &value), S_OK);   // GetPlayLineVol
    EXPECT_EQ(value, 0u);

    // IDeviceSel: later calls go to the chosen devices.
    EXPECT_EQ(CallSlot(devices, 3, L"耳机"), S_OK);   // SelectPlayDevice
    EXPECT_EQ(CallSlot(devices, 4, L"线路"), S_OK);   // SelectRecDevice
    // A name that matches nothing is refused and leaves the earlier choice in force: the two
    // volume calls below still reach the headset sink and the line source. CVolCtrlXP used
    // directly behaves differently and loses its device.
    EXPECT_EQ(CallSlot(devices, 3, L"no such device"), E_NOTIMPL);
    EXPECT_EQ(volume->SetMixerVol(0), S_OK);
    EXPECT_EQ(volume->SetRecMicVol(0), S_OK);
    EXPECT_EQ(m_daemon.Volume(Kind::Sink, kHeadsetSink), 0u);
    EXPECT_EQ(m_daemon.Volume(Kind::Source, kLineSource), 0u);

    lines->Release();
    devices->Release();
    boost->Release();
    // The count reaches 0 here because each successful Create and QueryInterface above has been
    // matched by one Release.
    EXPECT_EQ(volume->Release(), 0u);
}

TEST_F(VolCtrlModuleTest, ForcedAlsaMixerLeavesTheSoundServerAlone) {
    // Has to come before Create, so that the object made there already follows the forced choice.
    setenv(kVolCtrlBackendVariable, "alsa", 1);
    IVolControl* volume = nullptr;
    ASSERT_EQ(m_module.Create(CLSID_VolControl, nullptr, IID_IVolControl, reinterpret_cast<void**>(&volume)), S_OK);
    // The result is left unchecked, since what counts is the sink: had the call gone to the
    // daemon, the speakers would read 0 instead of full volume.
    volume->SetMixerVol(0);
    EXPECT_EQ(m_daemon.Volume(Kind::Sink, kSpeakersSink), karvo::audio::kPulseVolumeNorm);
    volume->Release();
}

}  // namespace
