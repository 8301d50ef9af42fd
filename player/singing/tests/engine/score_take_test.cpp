// The score window over a real take: a demo song sung through the engine's file
// microphone, its scores and records in the window; the replay restarts at its end, and
// the delay slider's step moves the voice of the saved mix by 50 ms.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "karvo/testing/temp_folder.h"
#include "karvona/karvona.h"
#include "kvwin/keys.h"
#include "singing/score_window.h"
#include "singing/sing_curved_line.h"
#include "support/engine_voice.h"
#include "support/kvwin_test_support.h"
#include "support/singing_window_fixture.h"

namespace {

const char* const kScoreWindow = R"(<CScoreWnd>
    <STRINGEX id="4" CONTENT="T" LEFT="320" TOP="200" WIDTH="300" HEIGHT="40" FONT_SIZE="16" COLOR="255,0,255,0"/>
    <LYRICWND LEFT="700" TOP="688" WIDTH="520" HEIGHT="112"/>
    <STRING RESID="RectSilder" LEFT="18" TOP="742" WIDTH="265" HEIGHT="51" BISSHOW="0"/>
    <BUTTON RESID="110" LEFT="24" TOP="820" WIDTH="64" HEIGHT="48"/>
    <BUTTON RESID="113" LEFT="200" TOP="820" WIDTH="64" HEIGHT="48"/>
  </CScoreWnd>)";

std::atomic<int> g_songsEnded{0};
void OnEngineEvent(int event, int) {
    if (event == 1) ++g_songsEnded;
}

// The first note after the first whole breath the mix holds (the take may begin inside
// a scale).
std::size_t Onset(const std::vector<short>& samples) {
    const std::size_t breath = static_cast<std::size_t>(singing::test::kVoiceRate);
    std::size_t quiet = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const int level = samples[i] < 0 ? -samples[i] : samples[i];
        if (level > 1500 && quiet >= breath) return i;
        quiet = level < 400 ? quiet + 1 : 0;
    }
    return samples.size();
}

std::vector<short> SaveMix(const std::string& path) {
    EXPECT_EQ(RecMixSave(path.c_str()), 0);
    EXPECT_TRUE(kvwin::test::PumpUntil([] { return GetRecMixState() == 0; }, 20000));
    return singing::test::WavSamples(path);
}

class ScoreWindowTake : public singing::test::SingingWindowTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(singing::test::OpenEngineWithSinger());
        SingingWindowTest::SetUp();
        Define(kScoreWindow);
    }
};

TEST_F(ScoreWindowTake, ReplaysTheTakeInALoopAndTheSliderMovesTheVoiceOfTheSavedMix) {
    // The graded song road.
    const std::string song = FileText(SINGING_DEMO_SONG);
    ASSERT_FALSE(song.empty());
    ASSERT_EQ(KarvoOpenLyricsFromBuffer(song.data(), static_cast<int>(song.size())), 0);
    KarvoSetCBFun(&OnEngineEvent);
    g_songsEnded = 0;
    SetRecOutDir(singing::test::EngineFolder().c_str());
    KarvoSetEvaluating(1);
    ASSERT_EQ(StartRecording(), 0);
    ASSERT_EQ(KarvoPlayFromBuffer(song.data(), static_cast<int>(song.size())), 0);
    // The singer starts with the song: the file plays from the moment the microphone is on.
    MicIn_Start();
    MicOut_Play();
    ASSERT_TRUE(kvwin::test::PumpUntil([] { return g_songsEnded.load() == 1; }, 30000));
    StopRecording();
    KarvoSetEvaluating(0);
    MicOut_Stop();
    MicIn_Stop();
    KarvoSetCBFun(nullptr);

    const void* records = nullptr;
    unsigned char summary[kScoreSummaryBytes] = {};
    const int count = KarvoGetScoreRecords(&records, summary);
    ASSERT_GT(count, 50);
    CScoreWnd window(L"CScoreWnd", m_main.get());
    window.m_nWeightedScore = KarvoGetWeightedScore();
    window.m_nPitchScore = KarvoGetScoreOfPitch();
    window.SetScoreRecords(count, records, GetMidiTopNote(-1), GetMidiTopNote(1), summary);
    m_app.MicDelaySetting() = 0;
    SetMixMicDelay(0);
    ASSERT_TRUE(window.Create(CScoreWnd::IDD, m_main.get()));
    EXPECT_GT(window.m_nPitchScore, 0) << "the voice was heard";
    EXPECT_EQ(window.Curve()->RecordCount(), count);

    // The replay, brought to a tenth of a second before its end, starts again.
    window.SendMessage(WM_COMMAND, CScoreWnd::kPlayPauseButton, 0);
    ASSERT_EQ(window.ReplayState(), CScoreWnd::kReplayPlaying);
    const int seconds = GetRecMixPlayTotalTime();
    ASSERT_GT(seconds, 20);
    window.Curve()->m_viewStart = 30;
    // The window's own timer would loop the replay before the wait below sees its end: the
    // test sends that timer itself.
    window.KillTimer(CScoreWnd::TIMER_REPLAY);
    RecMixPause(1);
    MixPlayGoToTime(seconds * 10 - 1);
    ASSERT_TRUE(kvwin::test::PumpUntil([&] { return GetRecMixPlayTime100() >= seconds * 100 - 10; }, 10000));
    window.SendMessage(WM_TIMER, CScoreWnd::TIMER_REPLAY, 0);
    // The audio thread takes the new start at its next block.
    EXPECT_TRUE(kvwin::test::PumpUntil([] { return GetRecMixPlayTime100() < 300; }, 5000)) << "the replay starts again";
    EXPECT_LE(window.Curve()->m_viewStart, 1) << "and the curve with it";
    EXPECT_EQ(window.ReplayState(), CScoreWnd::kReplayPlaying);

    // Left on the slider (which has the focus) delays the voice by -50 ms.
    window.DelaySlider().PostMessage(WM_KEYDOWN, VK_LEFT, 0);
    ASSERT_TRUE(kvwin::test::PumpUntil([&] { return m_app.MicDelaySetting() == -50; }, 3000));
    window.SendMessage(WM_COMMAND, CScoreWnd::kCloseButton, 0);
    EXPECT_EQ(window.ReplayState(), CScoreWnd::kReplayStopped);

    // The voice alone: the mix at -50 ms against the mix at 0.
    TempFolder mixes;
    SetMixMusicGain(0);
    const std::vector<short> earlier = SaveMix(mixes.File("delay-50.wav"));
    SetMixMicDelay(0);
    const std::vector<short> plain = SaveMix(mixes.File("delay0.wav"));
    SetMixMusicGain(100);
    const std::size_t shifted = Onset(earlier);
    const std::size_t onTime = Onset(plain);
    ASSERT_LT(onTime, plain.size());
    EXPECT_NEAR(static_cast<double>(onTime) - static_cast<double>(shifted), 0.050 * singing::test::kVoiceRate, 10);
}

}  // namespace
