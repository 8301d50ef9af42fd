// The voice key test over the engine, its microphone a man singing a scale to G4: the
// steps by buttons and Esc, the result and its message to a lobby in another process, the
// MP3 of the recording, and a prompt heard on the private sound server.
#include "singing/ding_diao_dlg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "karvo/audio/testing/pulse_daemon.h"
#include "karvo/testing/run_process.h"
#include "karvo/text_codec.h"
#include "kvwin/keys.h"
#include "kvwin/window_api.h"
#include "player/neighbours/page_makers.h"
#include "support/engine_voice.h"
#include "support/kvwin_test_support.h"
#include "support/neighbour_doubles.h"
#include "support/peer_messaging.h"
#include "support/singing_window_fixture.h"
#include "uikit/kit_utilities.h"

namespace {

using singing::test::MainStack;

// Returns one BUTTON element. Top and size are fixed, so a test window places its buttons by the
// left edge alone.
std::string Button(int id, int left) {
    return "<BUTTON RESID=\"" + std::to_string(id) + "\" LEFT=\"" + std::to_string(left) +
           "\" TOP=\"400\" WIDTH=\"96\" HEIGHT=\"48\"/>";
}

// Builds the smallest wizard window these tests can drive: the buttons by id, side by side, and
// the strings 5000 to 5044, which share one rectangle because no test looks at their place. The
// left edge grows before each use, so the first button (101) starts at 96 and the second (120) at
// 192.
std::string WizardWindow() {
    std::string xml = R"(<CDingDiaoDlg><BACKGROUND LEFT="0" TOP="0" WIDTH="1024" HEIGHT="576"/>)";
    int left = 0;
    for (int id : {101, 120, 121, 130, 131, 142, 143, 144, 145, 301, 303}) xml += Button(id, left += 96);
    for (int id : {5000, 5020, 5021, 5030, 5031, 5042, 5043, 5044})
        xml += "<STRING RESID=\"" + std::to_string(id) + "\" CONTENT=\"x\" LEFT=\"10\" TOP=\"10\" WIDTH=\"90\" HEIGHT=\"40\"/>";
    return xml + "</CDingDiaoDlg>";
}

class VoiceKeyTest : public singing::test::SingingWindowTest {
protected:
    // The engine and its singer are opened before the base fixture builds the rest. The window
    // text is defined last, but before Open, which creates the wizard. A fatal failure here makes
    // the framework skip the test body.
    void SetUp() override {
        ASSERT_TRUE(singing::test::OpenEngineWithSinger());
        SingingWindowTest::SetUp();
        singing::test::UseTestNeighbours();
        ASSERT_TRUE(singing::test::StartPrivateMessaging());
        Define(WizardWindow());
    }
    // The pages are taken off the stack while the base fixture is still up, and only then is the
    // fixture taken down.
    void TearDown() override {
        MainStack().Clear();
        SingingWindowTest::TearDown();
    }

    // Opened as the openers do: made by its registered maker, created, shown, pushed on the
    // main menu's stack.
    CDingDiaoDlg* Open() {
        player::PageRequest request;
        request.windowName = player::kPageVoiceKeyTest;
        // The cast gives null both when no page was made and when the page is of another class.
        // ADD_FAILURE reports it because an ASSERT_ macro can't be used in a function that returns
        // a value.
        auto* wizard = dynamic_cast<CDingDiaoDlg*>(player::MakePage(player::kPageVoiceKeyTest, request));
        if (wizard == nullptr) {
            ADD_FAILURE() << "no maker makes the voice key test";
            return nullptr;
        }
        EXPECT_TRUE(wizard->Create(CDingDiaoDlg::IDD, nullptr));
        wizard->ShowWindow(SW_SHOW);
        MainStack().Push(wizard);
        return wizard;
    }
    // Sends the command a button click would send, with the id in wParam and zero for the
    // notification code and the control. SendMessage returns after the window handled it, so
    // callers read the step right away.
    static void Press(CDingDiaoDlg& wizard, int id) { wizard.SendMessage(WM_COMMAND, static_cast<WPARAM>(id), 0); }
    // Hands the key to the wizard's own message filter without going through the queue, so neither
    // focus nor a running message loop matters.
    static void Key(CDingDiaoDlg& wizard, UINT key) {
        MSG message{wizard.GetSafeHwnd(), WM_KEYDOWN, key, 0, 0, {}};
        wizard.PreTranslateMessage(&message);
    }
    // A button that doesn't exist counts as not shown, so a false result alone doesn't tell a
    // hidden button from a missing one.
    static bool Shown(CDingDiaoDlg& wizard, int id) {
        kvwin::Wnd* button = wizard.GetDlgItem(id);
        return button != nullptr && button->IsWindowVisible();
    }
    // The steps to the result, the scale sung while the test records.
    static void SingTheScale(CDingDiaoDlg& wizard, int sexButton) {
        // Walks steps 1 to 5: start, the sex, the answer no, then ready, which begins the
        // recording. The step is checked before the wait, so that a wrong turn isn't mistaken for
        // a bad recording.
        Press(wizard, CDingDiaoDlg::kStartButton);
        Press(wizard, sexButton);
        Press(wizard, CDingDiaoDlg::kNoButton);
        Press(wizard, CDingDiaoDlg::kReadyButton);
        ASSERT_EQ(wizard.StepNumber(), CDingDiaoDlg::kRecording);
        kvwin::test::PumpFor(1500);   // 15 s of voice at ten times real time: two scales at least
        Press(wizard, CDingDiaoDlg::kStopButton);
        ASSERT_EQ(wizard.StepNumber(), CDingDiaoDlg::kResult);
    }
};

TEST_F(VoiceKeyTest, StepsForwardByItsButtonsAndBackByEscAndBack) {
    CDingDiaoDlg* wizard = Open();
    ASSERT_EQ(wizard->StepNumber(), CDingDiaoDlg::kIntroduction);
    struct Move {
        const char* name;
        std::function<void()> act;
        int step;
    };
    // The inner lambdas copy the id or key and the wizard pointer. The parameter is gone by the
    // time a move runs, so capturing it by reference there would leave it dangling.
    auto press = [&](int id) { return [=] { Press(*wizard, id); }; };
    auto key = [&](UINT k) { return [=] { Key(*wizard, k); }; };
    // Each move starts from the step the previous one reached, so rows can't be reordered or
    // removed alone. Going back is not always one step: from the result (6) back leads to 4, past
    // the recording, and again leads to 2.
    const Move moves[] = {
        {"start", press(101), 2},   {"Esc", key(VK_ESCAPE), 1},        {"start", press(101), 2},
        {"male", press(120), 3},    {"Back key", key(VK_BROWSER_BACK), 2}, {"female", press(121), 3},
        {"back", press(301), 2},    {"female", press(121), 3},         {"yes", press(130), 4},
        {"Esc", key(VK_ESCAPE), 3}, {"no", press(131), 4},             {"ready", press(143), 5},
        {"Esc", key(VK_ESCAPE), 4}, {"ready", press(143), 5},          {"stop", press(145), 6},
        {"back", press(301), 4},    {"ready", press(143), 5},          {"stop", press(145), 6},
        {"again", press(142), 2},
    };
    for (const Move& move : moves) {
        SCOPED_TRACE(std::string(move.name) + " to " + std::to_string(move.step));
        move.act();
        EXPECT_EQ(wizard->StepNumber(), move.step);
    }
    // The last choices in the table were female (121) and no (131), and both read back as 0. The
    // final move, again, returned to step 2 without clearing them.
    EXPECT_EQ(wizard->Sex(), 0) << "the earlier answers stay until chosen again";
    EXPECT_EQ(wizard->Answer(), 0);
    // Continues from step 2 with the other answers, male and yes, up to the recording at 5. Esc
    // then leaves it without a stop.
    Press(*wizard, 120);
    Press(*wizard, 130);
    Press(*wizard, 143);
    Key(*wizard, VK_ESCAPE);
    EXPECT_EQ(wizard->StepNumber(), CDingDiaoDlg::kInstructions);
    EXPECT_TRUE(Shown(*wizard, CDingDiaoDlg::kBackButton)) << "Esc from the recording shows back and close again";
    EXPECT_TRUE(Shown(*wizard, CDingDiaoDlg::kCloseButton));
    EXPECT_FALSE(Shown(*wizard, CDingDiaoDlg::kStopButton));
    // Three presses lead from step 4 to 1. The page must still be on the stack there, since only
    // the next Esc closes it.
    for (int step = 4; step > 1; --step) Key(*wizard, VK_ESCAPE);
    ASSERT_EQ(MainStack().Pages().size(), 1u);
    Key(*wizard, VK_ESCAPE);
    EXPECT_TRUE(kvwin::test::PumpUntil([] { return MainStack().Pages().empty(); }, 3000))
        << "Esc on the introduction closes the test";
}

TEST_F(VoiceKeyTest, AMansScaleToG4IsKey25MiddleVoiceAt392HzAndGoesToTheLobby) {
    singing::test::PeerWindow lobby("-", "Karvona 2012");
    ASSERT_TRUE(lobby.Found());
    CDingDiaoDlg* wizard = Open();
    SingTheScale(*wizard, CDingDiaoDlg::kMaleButton);
    EXPECT_EQ(wizard->HighestKey(), 25);
    EXPECT_EQ(wizard->Level(), 3);
    EXPECT_EQ(wizard->Frequency(), 392);
    EXPECT_EQ(wizard->ResultText(), L"定调结果是:   男中音(392Hz)");

    // The recording, encoded beside it.
    const std::string mp3 = karvo::WideToUtf8(ProgramPath(kToneMp3File));
    // Asks for the codec and channel count as bare comma-separated values, so one mono MP3 stream
    // prints exactly "mp3,1". The ffprobe program must be installed for this.
    const std::optional<karvo::testing::ProcessResult> probe = karvo::testing::RunProcess(
        {"ffprobe", "-v", "error", "-show_entries", "stream=codec_name,channels", "-of", "csv=p=0", mp3});
    ASSERT_TRUE(probe.has_value());
    EXPECT_EQ(probe->exitCode, 0);
    EXPECT_EQ(probe->output, "mp3,1\n");

    Press(*wizard, CDingDiaoDlg::kAcceptButton);
    // "25,1,3,392" in UTF-16 with its zero: 22 bytes of code 9224.
    ASSERT_TRUE(kvwin::test::PumpUntil([&] { return !lobby.Lines().empty(); }, 5000));
    // Each character takes two bytes, low byte first: "2" is 3200, "5" is 3500 and the comma 2c00.
    // The values are the key, the sex code, the level and the frequency, and the last 0000 ends
    // the text.
    EXPECT_EQ(lobby.Lines(), std::vector<std::string>{"9224 22 320035002c0031002c0033002c00330039003200" "0000"});
    EXPECT_EQ(m_app.m_toneState.known, 1);
    EXPECT_EQ(m_app.m_toneState.KeyChoice(), 2);
    EXPECT_EQ(m_app.m_toneState.level, 3);
    EXPECT_EQ(m_app.m_toneState.sex, 1);
}

TEST_F(VoiceKeyTest, AWomansResultSendsSexCode2AndKeepsSex0) {
    singing::test::PeerWindow lobby("-", "Karvona 2012");
    CDingDiaoDlg* wizard = Open();
    // Only the sex button differs from the man's test. The key found stays 25, while the level
    // turns from 3 to 1 because it is judged by the chosen sex.
    SingTheScale(*wizard, CDingDiaoDlg::kFemaleButton);
    EXPECT_EQ(wizard->HighestKey(), 25);
    EXPECT_EQ(wizard->Level(), 1) << "25 is a low voice for a woman";
    Press(*wizard, CDingDiaoDlg::kAcceptButton);
    ASSERT_TRUE(kvwin::test::PumpUntil([&] { return !lobby.Lines().empty(); }, 5000));
    // "25,2,1,392"
    EXPECT_EQ(lobby.Lines().front(), "9224 22 320035002c0032002c0031002c003300390032000000");
    // The message and the kept state code the sex differently: a woman is 2 in the message and 0
    // here, while a man is 1 in both.
    EXPECT_EQ(m_app.m_toneState.sex, 0);
    EXPECT_EQ(m_app.m_toneState.level, 1);
}

TEST_F(VoiceKeyTest, APromptIsHeardOnTheSoundServer) {
    karvo::audio::testing::PrivatePulseDaemon daemon;
    // The sound server must run before the wizard opens and asks its first question, or there
    // would be nothing for the prompt to play on.
    ASSERT_TRUE(daemon.Start()) << daemon.Error();
    CDingDiaoDlg* wizard = Open();
    Press(*wizard, CDingDiaoDlg::kStartButton);   // the sex question is asked aloud
    // The stream is looked for repeatedly, as it is listed only while the prompt plays and may
    // start some time after the press. A query that yields no value counts as not heard yet.
    EXPECT_TRUE(kvwin::test::PumpUntil(
        [&] {
            const std::optional<std::string> streams = daemon.SinkInputs();
            return streams && streams->find("Sink Input #") != std::string::npos;
        },
        5000));
    EXPECT_TRUE(std::filesystem::exists(karvo::WideToUtf8(ProgramPath(L"\\Data\\DD\\StartSexSelectTip.wav"))));
}

}  // namespace
