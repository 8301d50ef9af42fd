/*
 * Checks which backend CreateVolCtrlImpl picks: PulseAudio when its server answers, the ALSA mixer
 * otherwise, with kVolCtrlBackendVariable able to force either. Each test puts the private daemon
 * into one state (running, stopped or frozen) and tells the result's class by dynamic_cast.
 */
#include "vol_ctrl_choice.h"

#include <cstdlib>

#include "sound_fixture.h"
#include "vol_ctrl_vista.h"
#include "vol_ctrl_xp.h"

namespace {

class VolCtrlChoiceTest : public SoundFixture {
protected:
    // The variable belongs to the whole process, so a forced backend would otherwise carry over
    // into the next test.
    void TearDown() override { unsetenv(kVolCtrlBackendVariable); }
};

bool IsPulse(const std::unique_ptr<CVolCtrlBase>& impl) { return dynamic_cast<CVolCtrlVista*>(impl.get()); }
bool IsAlsa(const std::unique_ptr<CVolCtrlBase>& impl) { return dynamic_cast<CVolCtrlXP*>(impl.get()); }

TEST_F(VolCtrlChoiceTest, ServerThatAnswersGetsPulseAudioUnlessAlsaIsForced) {
    std::unique_ptr<CVolCtrlBase> impl = CreateVolCtrlImpl();
    EXPECT_TRUE(IsPulse(impl));
    EXPECT_EQ(impl->SetMixerVol(0), S_OK);
    EXPECT_EQ(m_daemon.Volume(Kind::Sink, karvo::audio::testing::kSpeakersSink), 0u);

    setenv(kVolCtrlBackendVariable, "alsa", 1);
    EXPECT_TRUE(IsAlsa(CreateVolCtrlImpl()));
    // An unknown value counts as no choice, so the running server decides again.
    setenv(kVolCtrlBackendVariable, "something else", 1);
    EXPECT_TRUE(IsPulse(CreateVolCtrlImpl()));
}

TEST_F(VolCtrlChoiceTest, NoServerGetsTheAlsaMixerUnlessPulseAudioIsForced) {
    m_daemon.Stop();
    EXPECT_TRUE(IsAlsa(CreateVolCtrlImpl()));
    setenv(kVolCtrlBackendVariable, "pulse", 1);
    std::unique_ptr<CVolCtrlBase> impl = CreateVolCtrlImpl();
    EXPECT_TRUE(IsPulse(impl));
    // Forcing PulseAudio rules out the fallback: the object is made, but its volume call fails.
    EXPECT_EQ(impl->SetMixerVol(0), E_FAIL);
}

TEST_F(VolCtrlChoiceTest, ServerThatDoesNotAnswerGetsTheAlsaMixerInBoundedTime) {
    ASSERT_TRUE(m_daemon.Freeze());
    std::unique_ptr<CVolCtrlBase> impl;
    EXPECT_LT(Timed([&] { impl = CreateVolCtrlImpl(); }), kCallBound);
    EXPECT_TRUE(IsAlsa(impl));
    ASSERT_TRUE(m_daemon.Thaw());
}

}  // namespace
