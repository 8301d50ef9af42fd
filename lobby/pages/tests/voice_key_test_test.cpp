// The voice key test on the engine's null device with a held G4 for a microphone: its
// steps with their buttons and prompts, the result and the tone values, the MP3 and its
// one upload, a failed test that leaves nothing stale to upload, and the way back.
#include <gtest/gtest.h>

#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "karvo/testing/run_process.h"
#include "kvwin/keys.h"
#include "kvwin/messages.h"
#include "lobby/ding_diao_dlg.h"
#include "lobby/lobby_state.h"
#include "lobby/main_dlg.h"
#include "support/page_fixture.h"
#include "support/page_services.h"
#include "support/test_engine.h"

namespace {

namespace fs = std::filesystem;
using lobby::CDingDiaoDlg;
using lobby::LockLobby;
using lobby::test::StandInServices;
using uikit::test::Settle;

// ShownButtons looks at these controls and no others, so the sets compared in the tests say
// nothing about further controls.
constexpr int kStepButtons[] = {101, 120, 121, 130, 131, 142, 143, 144, 145, 301, 303};

// The test whose spoken prompts are recorded instead of played.
class RecordingKeyTest : public CDingDiaoDlg {
public:
    using CDingDiaoDlg::CDingDiaoDlg;
    std::vector<int> prompts;   // codes; -1 a stop

    // Hands over the record and empties it, so each check sees just the prompts since the one
    // before.
    std::vector<int> TakePrompts() {
        std::vector<int> taken;
        taken.swap(prompts);
        return taken;
    }
    std::set<int> ShownButtons() {
        std::set<int> shown;
        for (int id : kStepButtons) {
            kvwin::Wnd* button = GetDlgItem(id);
            // A control that does not exist counts as not shown.
            if (button != nullptr && button->IsWindowVisible()) shown.insert(id);
        }
        return shown;
    }

protected:
    // Starts and stops go into one list, which lets a test check that the old prompt is stopped
    // before the next one begins.
    void StartPrompt(int code) override { prompts.push_back(code); }
    void StopPrompt() override { prompts.push_back(-1); }
    void PurgePrompts() override {}
};

// Sex 1 reads as male and 2 as female. Levels 1, 3 and 5 add a low, middle or high range to the
// text, while 0 and 6 lie outside the named ranges and leave the sex alone with the frequency.
TEST(KeyTestResult, TheTextNamesTheSexTheRangeAndTheFrequency) {
    const struct {
        int sex, level, hertz;
        const wchar_t* text;
    } cases[] = {
        {1, 3, 392, L"定调结果是:   男中音(392Hz)"},
        {2, 1, 262, L"定调结果是:   女低音(262Hz)"},
        {1, 5, 523, L"定调结果是:   男高音(523Hz)"},
        {1, 0, 100, L"定调结果是:   男(100Hz)"},
        {2, 6, 100, L"定调结果是:   女(100Hz)"},
    };
    for (const auto& c : cases) EXPECT_EQ(lobby::KeyTestResultText(c.sex, c.level, c.hertz), c.text);
}

// Gives each test an open engine and an empty start: the recording and the MP3 lie in the program
// folder's Temp, which outlives a single test, so leftovers would otherwise pass for new results.
class VoiceKeyTest : public lobby::test::PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        lobby::test::OpenTestEngine();
        std::error_code error;
        // The overload with an error code does not throw, so a Temp that is not there is no
        // failure.
        fs::remove_all(Temp(), error);
    }
    static fs::path Temp() { return lobby::test::ProgramFolder() / "Temp"; }
    // Runs the test modally; the steps act on it while it runs, each after the one before.
    INT_PTR Run(RecordingKeyTest& test, std::vector<std::function<void()>> steps) {
        QTimer timer;
        std::size_t next = 0;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            timer.stop();   // a step may run the event loop: it must not start the next one
            // Once the steps are used up the timer stays stopped. The last step must therefore
            // close the test, or DoModal would go on running.
            if (next == steps.size()) return;
            steps[next++]();
            timer.start(30);
        });
        // The first step comes 60 ms after the start, each later one 30 ms after the previous step
        // has returned.
        timer.start(60);
        return test.DoModal();
    }
};

TEST_F(VoiceKeyTest, AFemaleWithoutTrainingIsTestedStepByStepAndTheSavedResultIsUploadedOnce) {
    StandInServices services(*m_app);
    OpenMain();
    RecordingKeyTest test(m_main.get(), *m_main);
    const INT_PTR result = Run(
        test,
        {
            [&] {
                // The first step shows the introduction in a window of its own and speaks nothing
                // until button 101 is pressed.
                EXPECT_EQ(test.Step(), 1);
                EXPECT_EQ(test.ShownButtons(), (std::set<int>{101, 301, 303}));
                EXPECT_NE(test.IntroWindow(), nullptr);
                EXPECT_TRUE(test.TakePrompts().empty());
                test.OnButtonClick(101);
                EXPECT_EQ(test.IntroWindow(), nullptr);
                EXPECT_EQ(test.ShownButtons(), (std::set<int>{120, 121, 301, 303}));
                // A change of step stops the running prompt first (-1) and then starts the new
                // one, here 10.
                EXPECT_EQ(test.TakePrompts(), (std::vector<int>{-1, 10}));
                test.OnButtonClick(121);
                // The dialog keeps a woman as 0, while the shared tone state checked further down
                // holds 2 for her.
                EXPECT_EQ(test.Sex(), 0);
                // Two prompts follow the stop: 12 belongs to the answer just given, 20 to the next
                // question. A man's answer gives 11 in its place.
                EXPECT_EQ(test.TakePrompts(), (std::vector<int>{-1, 12, 20}));
                RECT yes{}, no{};
                test.GetDlgItem(130)->GetWindowRect(&yes);
                test.GetDlgItem(131)->GetWindowRect(&no);
                // The "yes" button stands to the right of "no", though its id is the lower one.
                EXPECT_GT(yes.left, no.left);
                test.OnButtonClick(131);
                EXPECT_EQ(test.Vocality(), 0);
                EXPECT_EQ(test.TakePrompts(), (std::vector<int>{-1, 22, 30}));
                EXPECT_EQ(test.ShownButtons(), (std::set<int>{143, 301, 303}));
                test.OnButtonClick(143);
                EXPECT_EQ(test.Step(), 5);
                // During the recording just the button that ends it is left; 301 and 303, shown in
                // the steps before, are hidden.
                EXPECT_EQ(test.ShownButtons(), std::set<int>{145});
                // The old prompt is stopped and no new one started, so none is speaking while the
                // microphone records.
                EXPECT_EQ(test.TakePrompts(), std::vector<int>{-1});
            },
            [&] { Settle(1500); },   // the member sings
            [&] {
                // Settle keeps the event loop running for the 1.5 seconds before this, and the
                // next step waits because the timer is stopped while a step runs.
                test.OnButtonClick(145);
                EXPECT_EQ(test.Step(), 6);
                EXPECT_EQ(test.ShownButtons(), (std::set<int>{142, 144, 301, 303}));
                EXPECT_EQ(test.TakePrompts(), (std::vector<int>{-1, 40}));
                EXPECT_EQ(test.HighKey(), 25);
                const lobby::ToneState tone = LockLobby()->tone;
                EXPECT_EQ(tone.treble, 25);
                EXPECT_EQ(tone.sex, 2);
                // The same 392 Hz is level 1 for a woman and level 3 for a man, as the next test
                // shows.
                EXPECT_EQ(tone.level, 1);
                EXPECT_EQ(tone.hertz, lobby::test::kHeldToneHertz);
                EXPECT_EQ(tone.known, 0);   // until it is saved
                test.OnButtonClick(144);
            },
        });
    // Saving also ends the dialog with IDCANCEL, so the return value does not tell whether a
    // result was saved; the known flag does.
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(LockLobby()->tone.known, 1);

    // A playable MP3 of the recording, and exactly one upload of it with the result.
    const fs::path mp3 = Temp() / "tone.mp3";
    const auto probe = karvo::testing::RunProcess(
        {"ffprobe", "-v", "error", "-show_entries", "stream=codec_name,channels", "-of", "csv=p=0", mp3.string()});
    ASSERT_TRUE(probe.has_value());
    // ffprobe prints the codec and the channel count of each stream, so this one line means a
    // single mono MP3 stream.
    EXPECT_EQ(probe->output, "mp3,1\n");
    // No partial file may be left beside the finished MP3.
    EXPECT_FALSE(fs::exists(Temp() / "tone.mp3.part"));
    ASSERT_TRUE(services.WaitFor(6316, 1));
    // The wait above ends at the first upload, so a second one gets a little time to arrive before
    // the count is checked.
    Settle(200);
    EXPECT_EQ(services.server.RequestsFor(6316).size(), 1u);
}

TEST_F(VoiceKeyTest, AMaleWithTrainingGetsHisRangeAndAgainKeepsTheAnswers) {
    OpenMain();
    RecordingKeyTest test(m_main.get(), *m_main);
    Run(test, {
                  [&] {
                      test.OnButtonClick(101);
                      test.OnButtonClick(120);
                      // The record covers both clicks: -1 and 10 from button 101, then -1, 11 and
                      // 20 from button 120.
                      EXPECT_EQ(test.TakePrompts(), (std::vector<int>{-1, 10, -1, 11, 20}));
                      test.OnButtonClick(130);
                      EXPECT_EQ(test.TakePrompts(), (std::vector<int>{-1, 21, 30}));
                      test.OnButtonClick(143);
                  },
                  [&] { Settle(1500); },
                  [&] {
                      test.OnButtonClick(145);
                      EXPECT_EQ(LockLobby()->tone.level, 3);
                      EXPECT_EQ(LockLobby()->tone.sex, 1);
                      // Starting again leads to step 2, not to the introduction, with the sex and
                      // training answers still in place.
                      test.OnButtonClick(142);
                      EXPECT_EQ(test.Step(), 2);
                      EXPECT_EQ(test.Sex(), 1);
                      EXPECT_EQ(test.Vocality(), 1);
                      test.OnButtonClick(303);
                  },
              });
    // The test was closed by 303 without saving, so the measured tone does not count as known.
    EXPECT_EQ(LockLobby()->tone.known, 0);
}

TEST_F(VoiceKeyTest, EscapeFromTheRecordingGoesBackToTheInstructionsWithBackAndClose) {
    OpenMain();
    RecordingKeyTest test(m_main.get(), *m_main);
    Run(test, {
                  [&] {
                      // In order: leave the introduction, male, no training, start recording.
                      for (int id : {101, 120, 131, 143}) test.OnButtonClick(id);
                      ASSERT_EQ(test.Step(), 5);
                      MSG escape{test.GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
                      // The key message is handed straight to the dialog's filter, which must
                      // report it as handled so that it is not passed on.
                      EXPECT_TRUE(test.PreTranslateMessage(&escape));
                      EXPECT_EQ(test.Step(), 4);
                      EXPECT_EQ(test.ShownButtons(), (std::set<int>{143, 301, 303}));
                      // Back from the first step closes the test.
                      for (int step = 4; step > 0; --step) test.PreTranslateMessage(&escape);
                  },
              });
    // Four more presses went from step 4 to 3, 2 and 1 and then out, so the window is gone.
    EXPECT_EQ(test.GetSafeHwnd(), nullptr);
}

TEST_F(VoiceKeyTest, ATestWhoseRecordingFailsLeavesNoEarlierMp3ToUpload) {
    StandInServices services(*m_app);
    OpenMain();
    // A folder that is not empty stands where the WAV should go, so opening that name for writing
    // fails.
    fs::create_directories(Temp() / "tone.wav" / "blocked");   // the recording cannot be written
    std::ofstream(Temp() / "tone.mp3", std::ios::binary) << "an earlier member's voice";
    RecordingKeyTest test(m_main.get(), *m_main);
    Run(test, {
                  [&] {
                      for (int id : {101, 120, 131, 143}) test.OnButtonClick(id);
                      // The earlier MP3 is already gone once recording has begun, not just after
                      // the failure is noticed.
                      EXPECT_FALSE(fs::exists(Temp() / "tone.mp3"));
                  },
                  [&] { Settle(500); },
                  [&] {
                      test.OnButtonClick(145);
                      // The member still presses the save button after the failed recording, and
                      // even then nothing may be uploaded.
                      test.OnButtonClick(144);
                  },
              });
    EXPECT_FALSE(fs::exists(Temp() / "tone.mp3"));
    // An upload would need time to reach the server, so the check for none waits first.
    Settle(300);
    EXPECT_TRUE(services.server.RequestsFor(6316).empty());
}

TEST_F(VoiceKeyTest, WithThePlayerRunningTheMemberIsSentThere) {
    OpenPlayerWindow();
    OpenMain();
    lobby::test::BoxAnswerer boxes;
    // With the player's window open this button must end in one message that sends the member to
    // the player for the test.
    m_main->OnButtonClick(107);
    EXPECT_EQ(boxes.Texts(), std::vector<std::wstring>{L"请去Karvona Player中定调"});
}

}  // namespace
