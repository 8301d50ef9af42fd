// The tuning console on the real volume module over a private sound server whose devices
// stand on the fake on-board card, with the engine on no sound device: its focus and
// steps, bar presses, tips, the boost switch kept in step with a peer process's settings
// page, the reset, and the console deleted in its own handlers.
#include "singing/tuning_dlg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "karvo/audio/testing/alsa_test_devices.h"
#include "karvo/audio/testing/pulse_daemon.h"
#include "karvo/components/vol_control.h"
#include "karvo/testing/child_process.h"
#include "karvo/testing/plugin_module.h"
#include "karvo/testing/temp_folder.h"
#include "karvo/text_codec.h"
#include "karvona/karvona.h"
#include "kvwin/keys.h"
#include "kvwin/queue.h"
#include "kvwin/window_api.h"
#include "player/audio_config.h"
#include "player/neighbours/page_makers.h"
#include "support/kvwin_test_support.h"
#include "support/neighbour_doubles.h"
#include "support/peer_messaging.h"
#include "support/singing_window_fixture.h"

namespace {

namespace audio_test = karvo::audio::testing;
using singing::test::MainStack;
using singing::test::Seen;

// Only the background and the five buttons are defined here. The columns have no entry, so the
// tests press their bars by console coordinates.
const char* const kConsoleWindow = R"(<CTuningDlg>
    <BACKGROUND LEFT="0" TOP="0" WIDTH="1024" HEIGHT="528"/>
    <BUTTON RESID="101" LEFT="960" TOP="14" WIDTH="48" HEIGHT="48"/>
    <BUTTON RESID="102" LEFT="248" TOP="462" WIDTH="176" HEIGHT="56"/>
    <BUTTON RESID="103" LEFT="48" TOP="462" WIDTH="176" HEIGHT="56"/>
    <BUTTON RESID="104" LEFT="808" TOP="466" WIDTH="154" HEIGHT="51"/>
    <BUTTON RESID="105" LEFT="448" TOP="462" WIDTH="176" HEIGHT="56"/>
  </CTuningDlg>)";

// Opens the engine once for the process on a copy of its data file in a temporary folder. The
// result is kept, so if the open fails, each later test fails at the assertion too instead of
// trying again.
void OpenEngine() {
    static const bool opened = [] {
        static TempFolder folder;
        std::filesystem::create_directories(folder.Path() / "Data");
        std::filesystem::copy_file(KARVONA_DATA_FILE, folder.Path() / "Data/Halvern-Lite.dat");
        return KarvoOpenW(karvo::Utf8ToWide(folder.Path().string() + "/").c_str()) >= 0;
    }();
    ASSERT_TRUE(opened);
}

// Each test gets its own sound server, volume module object and settings file, while the engine,
// the neighbours and the messaging listener are started once and shared by the whole process.
class TuningConsole : public singing::test::SingingWindowTest {
protected:
    void SetUp() override {
        // Before anything of the process reaches ALSA: every card is the fake on-board one.
        audio_test::UseTestAlsaDevices(true);
        // The boost tests first assert a gain of 0, so what an earlier test left on the card must
        // be gone.
        audio_test::ResetFakeCards();
        SingingWindowTest::SetUp();
        // Needs the kit that the line above sets up, because it points the kit's menu stacks at
        // the player's.
        singing::test::UseTestNeighbours();
        ASSERT_TRUE(singing::test::StartPrivateMessaging());
        OpenEngine();
        std::vector<audio_test::NullDevice> devices = audio_test::PrivatePulseDaemon::StandardDevices();
        // Ties this device and the third one to ALSA card 0, the same card that Boost reads as
        // hw:0, so the volume module can get from the sound server's devices to the fake card's
        // controls.
        devices[0].properties = "alsa.card=0";
        devices[2].properties = "alsa.card=0";
        ASSERT_TRUE(m_daemon.Start(devices)) << m_daemon.Error();
        // Create hands over a reference that the fixture keeps until TearDown releases it.
        m_volume = m_module.Create<IVolControl>(CLSID_VolControl, IID_IVolControl);
        ASSERT_NE(m_volume, nullptr);
        m_app.m_pVolControl = m_volume;
        Define(kConsoleWindow);
        m_config.SetBuiltInDefaults();
    }
    // Order matters: the pages go first because an open console may still use the volume control,
    // then the application's pointer is cleared, and only then is the reference released.
    void TearDown() override {
        MainStack().Clear();
        m_app.m_pVolControl = nullptr;
        if (m_volume) m_volume->Release();
        SingingWindowTest::TearDown();
    }

    // Opened as the openers do: made by its registered maker with the settings, created,
    // titled, pushed.
    CTuningDlg* Open() {
        // The maker gets the test's own settings object, so the tests can change an item before or
        // after opening and see the console's changes in m_config.
        player::PageRequest request;
        request.windowName = player::kPageTuningConsole;
        request.audioConfig = &m_config;
        // The cast gives null both when no maker is registered and when the maker returns a page
        // of another type; the tests would otherwise go on with a wrong pointer.
        auto* console = dynamic_cast<CTuningDlg*>(player::MakePage(player::kPageTuningConsole, request));
        if (console == nullptr) {
            ADD_FAILURE() << "no maker makes the tuning console";
            return nullptr;
        }
        EXPECT_TRUE(console->Create(CTuningDlg::IDD, nullptr));
        console->ShowWindow(SW_SHOW);
        // The peer process finds the console by this title, so it must match the one the boost
        // test passes to its sender.
        console->SetWindowText(L"TiaoYinTai");
        // From here the stack looks after the page. Tests keep a bare pointer and never delete it;
        // it ends when the console closes itself or when TearDown clears the stack.
        MainStack().Push(console);
        uikit::test::Settle(30);
        return console;
    }
    // Hands the key straight to the console's own translation step, without the queue, so its
    // effect can be checked on the next line.
    static void Key(CTuningDlg& console, UINT key) {
        MSG message{console.GetSafeHwnd(), WM_KEYDOWN, key, 0, 0, {}};
        console.PreTranslateMessage(&message);
    }
    // The card's microphone gain, in 10 dB steps.
    static std::optional<long> Boost() { return audio_test::ReadCardControl("hw:0", "Mic Boost Volume"); }

    // Declared before m_config, whose initialiser takes the settings path from this folder.
    TempFolder m_files;
    AudioConfig m_config{karvo::Utf8ToWide(m_files.File("audio.xml"))};
    audio_test::PrivatePulseDaemon m_daemon;
    PluginModule m_module{KARVO_VOLCTRL_MODULE};
    IVolControl* m_volume = nullptr;
};

TEST_F(TuningConsole, MovesTheFocusPastTheEchoColumnsUnlessTheRoomModeIsTheMembersOwn) {
    CTuningDlg* console = Open();
    ASSERT_EQ(m_config.CurrentPreset()->EffectID, 6) << "KTV";
    struct Step {
        UINT key;
        int focus;
    };
    // The ten stops run 0 to 9 and wrap round: Left from 0 gives 9. With a built-in room mode, 7
    // and 8 are passed over, so Left from 9 lands on 6 and Right from 6 goes back to 9.
    const Step builtIn[] = {{VK_LEFT, 9}, {VK_LEFT, 6}, {VK_RIGHT, 9}, {VK_RIGHT, 0}, {VK_RIGHT, 1}, {VK_LEFT, 0}};
    for (const Step& step : builtIn) {
        Key(*console, step.key);
        EXPECT_EQ(console->FocusIndex(), step.focus);
    }
    // Choosing "自定义" enables the echo columns: the list's left is Depth.
    Key(*console, VK_LEFT);
    ASSERT_EQ(console->FocusIndex(), 9);
    // The room list runs through effects 6, 5, 1 and 7, so three steps down from the first reach
    // the member's own preset.
    for (int down = 0; down < 3; ++down) Key(*console, VK_DOWN);
    ASSERT_EQ(m_config.CurrentPreset()->Txt, L"自定义");
    EXPECT_EQ(console->Column(CTuningDlg::kEchoColumn)->m_enabled, 1);
    // The same walk now stops at 8 and 7 on the way to 6 and again on the way back.
    const Step user[] = {{VK_LEFT, 8}, {VK_LEFT, 7}, {VK_LEFT, 6}, {VK_RIGHT, 7}, {VK_RIGHT, 8}, {VK_RIGHT, 9}};
    for (const Step& step : user) {
        Key(*console, step.key);
        EXPECT_EQ(console->FocusIndex(), step.focus);
    }
}

TEST_F(TuningConsole, StepsTheRoomListRoundAndTellsTheEngine) {
    CTuningDlg* console = Open();
    Key(*console, VK_LEFT);
    // Effect numbers in list order after the opening one, 6. The fourth press passes the end of
    // the list and comes back to 6.
    const std::vector<int> downs = {5, 1, 7, 6};
    for (const int effect : downs) {
        Key(*console, VK_DOWN);
        EXPECT_EQ(m_config.CurrentPreset()->EffectID, effect);
    }
    Key(*console, VK_UP);
    EXPECT_EQ(m_config.CurrentPreset()->EffectID, 7) << "Up from the first is the last";
    // The room index counts from 0, so 3 is the last of the four.
    EXPECT_EQ(console->SelectedRoom(), 3u);
    // The member's own preset's echo is what the engine now has.
    EXPECT_EQ(MicSetEchoLevel(-1), m_config.CurrentPreset()->ECHO);
    EXPECT_EQ(MicSetEchoDeep(-1), m_config.CurrentPreset()->Depth);
    EXPECT_NE(FileText(m_files.File("audio.xml")).find("USER"), std::string::npos) << "saved";
}

TEST_F(TuningConsole, APressOnABarSetsItsHeightAndAStepButtonOneStep) {
    CTuningDlg* console = Open();
    // The accompaniment's bar: x 93..109, y 84..237 in the console.
    console->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(100, 186));
    // The bar's bottom is at y 237, so a press at 186 is 51 pixels up: 51 / 153 of 200 is 66.7,
    // rounded to 67.
    EXPECT_EQ(m_config.FindItem(kItemAccompany)->Cur, 67) << "51 of 153 pixels of 0..200";
    EXPECT_EQ(console->FocusIndex(), 1);
    // y 72 lies above the bar's top at 84, where the add button is. One step is 2, a hundredth of
    // the 0..200 range, so 67 becomes 69.
    console->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(100, 72));
    EXPECT_EQ(m_config.FindItem(kItemAccompany)->Cur, 69) << "its add button";
    console->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(100, 245));
    EXPECT_EQ(m_config.FindItem(kItemAccompany)->Cur, 67) << "its subtract button";
    // The echo column does not work for a built-in room mode.
    const int echo = m_config.FindItem(kItemEcho)->Cur;
    console->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(425, 150));
    EXPECT_EQ(m_config.FindItem(kItemEcho)->Cur, echo);
    EXPECT_EQ(console->FocusIndex(), 1);
    // The recording volume goes to the card.
    console->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(215, 84 + 153 - 51));
    ULONG recording = 0;
    ASSERT_EQ(m_volume->GetRecMicVol(&recording), S_OK);
    // The module reads the level back from the card, so it is compared within 700 and not for
    // equality.
    EXPECT_NEAR(static_cast<double>(recording), m_config.FindItem(kItemMicRecord)->Cur, 700);
}

TEST_F(TuningConsole, ASettingWithoutARangeIsLeftAlone) {
    // A settings file whose accompaniment has no range: no share of it can be shown or set.
    Item* accompaniment = m_config.FindItem(kItemAccompany);
    // With Min equal to Max the span is zero, so a share of it would be a division by zero. It is
    // set before Open so that the console already meets it when it fills its columns.
    accompaniment->Min = 60;
    accompaniment->Max = 60;
    accompaniment->Cur = 60;
    CTuningDlg* console = Open();
    EXPECT_EQ(console->Column(1)->m_value, 0.0f);
    // With no span to derive a step from, the bar moves by a tenth of its height.
    EXPECT_FLOAT_EQ(console->Column(1)->m_step, 0.1f);
    console->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(100, 186));
    Key(*console, VK_UP);
    EXPECT_EQ(accompaniment->Cur, 60);
    // The press puts the bar at a third and Up adds a tenth, about 0.433, while Cur stays 60
    // throughout.
    EXPECT_NEAR(console->Column(1)->m_value, 51.0 / 153 + 0.1, 1e-5) << "the bar moves; the setting does not";
}

TEST_F(TuningConsole, ShowsTheTempoAndKeyTipsAndStepsTheMasterVolumeByItsCommand) {
    CTuningDlg* console = Open();
    // Five stops right of the master volume at 0 is the tempo column.
    for (int right = 0; right < 5; ++right) Key(*console, VK_RIGHT);
    ASSERT_EQ(console->FocusIndex(), 5);
    for (int up = 0; up < 5; ++up) Key(*console, VK_UP);
    // Five steps of 2 from the normal tempo of 100.
    EXPECT_EQ(m_config.FindItem(kItemTempo)->Cur, 110);
    ASSERT_FALSE(Seen().tips.empty());
    EXPECT_EQ(Seen().tips.back().text, L"增加原曲速的9%");
    EXPECT_EQ(Seen().tips.back().itemId, 1024);
    EXPECT_EQ(Seen().tips.back().displayMs, 3000);
    EXPECT_EQ(Seen().tips.back().argb, 0xFE1C6AAD);
    // One stop further is the key; two steps down from the original key give the tip for two.
    Key(*console, VK_RIGHT);
    Key(*console, VK_DOWN);
    Key(*console, VK_DOWN);
    EXPECT_EQ(Seen().tips.back().text, L"已降了2个调");

    const int master = m_config.FindItem(kItemVolume)->Cur;
    console->SendMessage(WM_COMMAND, 32775, 0);   // F7: the master volume down
    // The command moves the focus from the key column at 6 to the master volume by itself, then
    // takes one step of 600.
    EXPECT_EQ(console->FocusIndex(), 0);
    EXPECT_EQ(m_config.FindItem(kItemVolume)->Cur, master - 600);
    ULONG cardMaster = 0;
    ASSERT_EQ(m_volume->GetMixerVol(&cardMaster), S_OK);
    EXPECT_NEAR(static_cast<double>(cardMaster), master - 600, 700);
}

TEST_F(TuningConsole, KeepsTheBoostSwitchInStepWithTheLobbysSettingsPage) {
    // Opened before the console, so a window with the title the notice goes to already exists when
    // the first key switches the boost.
    singing::test::PeerWindow page("any", "SettingDlg");
    ASSERT_TRUE(page.Found());
    ASSERT_EQ(Boost(), 0);
    CTuningDlg* console = Open();
    EXPECT_TRUE(console->GetDlgItem(CTuningDlg::kBoostButton)->IsWindowEnabled()) << "the card has a boost";
    ASSERT_EQ(m_config.m_nMicBoost, 0);

    Key(*console, '3');
    // The control counts in steps of 10 dB, so +20 dB reads as 2.
    EXPECT_EQ(Boost(), 2) << "+20 dB of the card's 0..30";
    EXPECT_EQ(m_config.m_nMicBoost, 1);
    // The notice goes to another process, which writes it to a file, so the line turns up only
    // some time after the key.
    ASSERT_TRUE(kvwin::test::PumpUntil([&] { return !page.Lines().empty(); }, 5000));
    // The flag is a 4-byte integer with its low byte first, hence 01000000 for 1.
    EXPECT_EQ(page.Lines(), std::vector<std::string>{"0 4 01000000"}) << "code 0 with the 4-byte flag";

    // The page says the boost is off; the console asks the card, which has it on.
    karvo::testing::ChildOptions options;
    // The sender's arguments are the title of the target window, the code 0 and the flag 0 for
    // off.
    options.arguments = {"send", "TiaoYinTai", "0", "0"};
    karvo::testing::ChildProcess sender(SINGING_COPYDATA_PEER, options);
    // The loop must keep running here: a copy-data send waits for the receiver's answer, which
    // this thread gives only while it handles messages.
    ASSERT_TRUE(kvwin::test::PumpUntil([&] { return !sender.Running(); }, 10000));
    EXPECT_EQ(sender.ExitCode(), 0);
    EXPECT_EQ(m_config.m_nMicBoost, 1);
    EXPECT_EQ(Boost(), 2);

    // The numeric pad's 3 does the same as the digit key, and a second press turns the boost off
    // again.
    Key(*console, VK_NUMPAD3);
    EXPECT_EQ(Boost(), 0);
    EXPECT_EQ(m_config.m_nMicBoost, 0);
    // Two lines and no more: the message from the sender did not make the console send a notice of
    // its own.
    ASSERT_TRUE(kvwin::test::PumpUntil([&] { return page.Lines().size() == 2; }, 5000));
    EXPECT_EQ(page.Lines().back(), "0 4 00000000");
}

TEST_F(TuningConsole, TheResetSwitchesTheBoostOnAndTellsNobody) {
    singing::test::PeerWindow page("any", "SettingDlg");
    ASSERT_EQ(Boost(), 0);
    CTuningDlg* console = Open();
    // Moved away from 100 first, so the check below shows that the reset wrote the value.
    m_config.FindItem(kItemTempo)->Cur = 120;
    Key(*console, '2');
    EXPECT_EQ(m_config.FindItem(kItemTempo)->Cur, 100);
    EXPECT_EQ(Boost(), 2);
    EXPECT_EQ(m_config.m_nMicBoost, 1);
    ASSERT_FALSE(Seen().tips.empty());
    EXPECT_EQ(Seen().tips.back().itemId, 5000);
    // That nothing was sent can be seen only by waiting; 300 ms gives a stray notice time to reach
    // the log.
    kvwin::test::PumpFor(300);
    EXPECT_TRUE(page.Lines().empty());
}

// The console's close, its close-all and Esc delete it inside its own handler; nothing of
// it may run afterwards (the sanitizer build watches).
TEST_F(TuningConsole, ClosesItselfInsideItsOwnHandlers) {
    struct Way {
        const char* name;
        std::function<void(CTuningDlg&)> close;
    };
    // Each way posts its messages instead of sending them, so the lambda has returned before the
    // console is deleted, and the close runs from the message loop with the console's handler on
    // the stack.
    const Way ways[] = {
        {"Esc", [](CTuningDlg& console) { console.PostMessage(WM_KEYDOWN, VK_ESCAPE, 0); }},
        {"key 1", [](CTuningDlg& console) { console.PostMessage(WM_KEYDOWN, '1', 0); }},
        {"key 4", [](CTuningDlg& console) { console.PostMessage(WM_KEYDOWN, '4', 0); }},
        {"button 101",
         [](CTuningDlg& console) {
             // The button's handle is fetched once at the start, and the click at (5, 5) needs
             // both press and release. Nothing here touches the console after posting.
             const HWND button = console.GetDlgItemHandle(CTuningDlg::kCloseButton);
             ::PostMessage(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
             ::PostMessage(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
         }},
        {"button 105",
         [](CTuningDlg& console) {
             const HWND button = console.GetDlgItemHandle(CTuningDlg::kCloseAllButton);
             ::PostMessage(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
             ::PostMessage(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // The previous way deleted its console, so each one starts with a new one as the only
        // page.
        CTuningDlg* console = Open();
        ASSERT_EQ(MainStack().Pages().size(), 1u);
        way.close(*console);
        // Asks the stack and not the console, whose pointer is dangling once the close has worked.
        EXPECT_TRUE(kvwin::test::PumpUntil([] { return MainStack().Pages().empty(); }, 3000));
        // Lets messages still queued for the closed page be handled, so a late use of it would
        // show.
        kvwin::test::PumpFor(50);
    }
}

}  // namespace
