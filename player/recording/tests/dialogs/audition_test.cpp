// The recording audition offscreen with the shipped skin and the engine on no sound device
// (nothing to play: the length is 0): the gain and delay buttons at their limits, the
// effect presets wrapping, the focus moved by keys, the remembered delay, the gains in
// force shown, and the dialog without a video.
#include "record_audition.h"

#include <gtest/gtest.h>

#include "karvo/text_codec.h"
#include "player/audio_config.h"
#include "player/karvona_player_app.h"
#include "kvwin/keys.h"
#include "support/kvwin_test_support.h"
#include "support/when_open.h"
#include "uikit/kit_context.h"

namespace {

class Audition : public ::testing::Test {
protected:
    void SetUp() override {
        m_app.ChooseFonts();
        ASSERT_EQ(LoadUIDefinitionFile(karvo::Utf8ToWide(PLAYER_PROGRAM_FOLDER "/Data/UIXML/Chs.xml"), m_app.m_texts), 1);
        uikit::SetUIDefinitionTable(&m_app.m_texts);
        m_config.SetBuiltInDefaults();
    }

    static void Key(CRecordAudition& audition, UINT key) {
        MSG message{};
        message.hwnd = audition.GetSafeHwnd();
        message.message = WM_KEYDOWN;
        message.wParam = key;
        audition.PreTranslateMessage(&message);
    }

    // Opens the audition on a video that does not exist and runs the checks in its loop.
    int Run(const std::function<void(CRecordAudition&)>& checks) {
        CRecordAudition audition(L"/nonexistent/take.wmv", nullptr);
        audition.SetAudioConfig(&m_config);
        audition.SetLyricFile(L"/nonexistent/take.lyr");
        recording_test::WhenOpen(audition, [&] {
            checks(audition);
            audition.OnButtonClick(202);
        });
        audition.DoModal();
        return audition.Result();
    }

    CKarvonaPlayerApp m_app;
    AudioConfig m_config{L""};
};

TEST_F(Audition, ButtonsStepTheGainsAndTheDelayWithinTheirLimits) {
    struct Case {
        const char* name;
        int button;
        int from;
        int to;
    };
    const Case cases[] = {
        {"voice up from 195", 108, 195, 200}, {"voice down from 5", 107, 5, 0},     {"voice up from 100", 108, 100, 110},
        {"music up from 190", 110, 190, 200}, {"music down from 10", 109, 10, 0},   {"music down from 120", 109, 120, 110},
        {"delay up from 480", 112, 480, 500}, {"delay down from -460", 111, -460, -500}, {"delay up from 0", 112, 0, 50},
    };
    EXPECT_EQ(Run([&](CRecordAudition& audition) {
                  // The gains in force are shown: both at 100.
                  EXPECT_EQ(audition.VoiceSlider().GetPos(), 100);
                  EXPECT_EQ(audition.MusicSlider().GetPos(), 100);
                  EXPECT_EQ(audition.Preview(), nullptr) << "no video: no preview";
                  for (const Case& c : cases) {
                      SCOPED_TRACE(c.name);
                      CBitmapSlider& slider = c.button <= 108   ? audition.VoiceSlider()
                                              : c.button <= 110 ? audition.MusicSlider()
                                                                : audition.DelaySlider();
                      slider.SetPos(c.from);
                      audition.OnButtonClick(c.button);
                      EXPECT_EQ(slider.GetPos(), c.to);
                  }
                  // The delay is remembered for the next audition.
                  EXPECT_EQ(m_app.MicDelaySetting(), 50);
              }),
              CRecordAudition::kResultDiscard);
}

TEST_F(Audition, PresetsWrapAndKeysMoveTheFocus) {
    const int presets = static_cast<int>(m_config.Presets().size());
    ASSERT_GE(presets, 2);
    Run([&](CRecordAudition& audition) {
        EXPECT_EQ(audition.PresetIndex(), 0);
        audition.OnButtonClick(208);
        EXPECT_EQ(audition.PresetIndex(), presets - 1) << "before the first: the last";
        audition.OnButtonClick(209);
        EXPECT_EQ(audition.PresetIndex(), 0) << "past the last: the first";

        EXPECT_EQ(audition.FocusId(), 201);
        const struct {
            UINT key;
            int focus;
        } steps[] = {
            {VK_RIGHT, 202}, {VK_RIGHT, 203}, {VK_RIGHT, 203}, {VK_LEFT, 202}, {VK_UP, 205}, {VK_UP, 206},
            {VK_UP, 207},    {VK_UP, 208},    {VK_DOWN, 207},  {VK_DOWN, 206}, {VK_DOWN, 205}, {VK_DOWN, 201},
            {VK_DOWN, 208},
        };
        for (const auto& step : steps) {
            Key(audition, step.key);
            EXPECT_EQ(audition.FocusId(), step.focus) << "after key " << step.key;
        }
        // Left on 208 keeps the focus and steps the preset back each time.
        const int before = audition.PresetIndex();
        Key(audition, VK_LEFT);
        Key(audition, VK_LEFT);
        EXPECT_EQ(audition.FocusId(), 208);
        EXPECT_EQ(audition.PresetIndex(), (before - 2 + 2 * presets) % presets);
    });
}

TEST_F(Audition, ARememberedDelayOutOfRangeShowsZeroAndRingToneEndsWithTwo) {
    m_app.MicDelaySetting() = 600;
    Run([](CRecordAudition& audition) { EXPECT_EQ(audition.DelaySlider().GetPos(), 0); });
    CRecordAudition audition(L"/nonexistent/take.wmv", nullptr);
    recording_test::WhenOpen(audition, [&] { audition.OnButtonClick(210); });
    audition.DoModal();
    EXPECT_EQ(audition.Result(), CRecordAudition::kResultRingTone);
}

}  // namespace
