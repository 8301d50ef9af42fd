// The settings page offscreen, on a private sound server and the engine's null device with
// a held tone for a microphone: volumes to the server and the engine, the level meter, the
// monitor line's mute by tab, confirm's messages to a player in another process, the
// stored volumes, and the boost switch kept in step with the tuning console.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "device_page_part.h"
#include "karvo/audio/testing/pulse_daemon.h"
#include "karvo/components/vol_control.h"
#include "karvo/copydata_protocol.h"
#include "karvo/testing/plugin_module.h"
#include "kvwin/messages.h"
#include "kvwin/window_api.h"
#include "lobby/main_dlg.h"
#include "lobby/pages.h"
#include "lobby/setting_dlg.h"
#include "lobbykit/ini_files.h"
#include "lobbykit/lobby_kit.h"
#include "page_layout.h"
#include "support/fake_volume.h"
#include "support/page_fixture.h"
#include "support/peer_program.h"
#include "support/test_engine.h"

namespace {

namespace fs = std::filesystem;
namespace protocol = karvo::copydata;
using karvo::audio::testing::NullDevice;
using lobby::CSettingDlg;
using lobby::DeviceTab;
using lobby::test::BoxAnswerer;
using lobby::test::FakeVolume;
using lobby::test::PeerProgram;
using uikit::test::Settle;

TEST(SettingsArithmetic, TheEngineVolumeAndTheMeterPositionFollowTheirScales) {
    const std::pair<int, int> volumes[] = {{0, 0}, {8519, 16}, {32767, 63}, {65535, 128}};
    for (const auto& [recording, engine] : volumes) EXPECT_EQ(lobby::EngineMicVolume(recording), engine) << recording;
    const std::pair<int, int> meters[] = {{0, 0}, {199, 0}, {200, 1}, {59999, 299}, {60000, 300}, {70000, 300}, {-5, 0}};
    for (const auto& [amplitude, position] : meters) EXPECT_EQ(lobby::LevelMeterPosition(amplitude), position) << amplitude;
}

class SettingsPageTest : public lobby::test::PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        ::setenv("KARVO_FAKE_CAMERAS", "Cam A;!Broken;Cam B", 1);
        lobby::test::OpenTestEngine();
        std::error_code error;
        // Some tests depend on the settings file being absent, so one left by an earlier run is
        // removed. With the error code a file that is not there is no failure.
        fs::remove(lobby::test::ProgramFolder() / "Data/SystemConfg.ini", error);
    }
    void TearDown() override {
        // The page goes first and the app's volume second, so both have let go of the interface
        // before the base class takes the app down.
        m_page.reset();
        m_app->SetVolume(nullptr);
        PageTest::TearDown();
    }
    // Opens a settings page on the given volume. Called again within a test it replaces the page
    // but keeps the main window, and with it the devices chosen so far. That is how the tests see
    // what an earlier confirm left behind.
    CSettingDlg& Open(IVolControl* volume) {
        // The app gets a reference of its own, so a caller holding one can release it straight
        // after Open.
        if (volume != nullptr) volume->AddRef();
        m_app->SetVolume(volume);
        if (!m_main) OpenMain({{0, L"Speakers"}, {1, L"Headset"}}, {{0, L"Microphone"}, {1, L"Line In"}});
        m_page = lobby::OpenSettingsPage(*m_main);
        EXPECT_NE(m_page, nullptr);
        Settle(40);
        return dynamic_cast<CSettingDlg&>(*m_page);
    }
    CSettingDlg& Page() { return dynamic_cast<CSettingDlg&>(*m_page); }
    // Does what a click in one of the device lists ends in: the row is marked in the list, then
    // the page is told the owner and the row. The row is set first so that the list and the
    // message agree when the page handles it.
    void ChooseFromList(int owner, int row) {
        lobby::DevicePagePart& part = Page().Part();
        CMyListDlg* list = owner == lobby::kOutputListOwner  ? part.OutputList()
                           : owner == lobby::kInputListOwner ? part.InputList()
                                                             : part.CameraList();
        list->m_selectedRow = row;
        Page().SendMessage(lobbykit::UM_LIST_SELECTED, WPARAM(owner), LPARAM(row));
    }

    FakeVolume m_fake;   // outlives the pages, which hold its interfaces
    std::unique_ptr<CLobbyPage> m_page;
};

TEST_F(SettingsPageTest, TheSlidersReachTheSoundServer) {
    ::setenv("KARVO_VOLCTRL_BACKEND", "pulse", 1);
    PluginModule module(KARVO_PROGRAM_FOLDER "/KarvoVolCtrl.so");
    ASSERT_TRUE(module.Loaded());
    IVolControl* volume = module.Create<IVolControl>(CLSID_VolControl, IID_IVolControl);
    ASSERT_NE(volume, nullptr);
    // Set before the page opens, because opening sends this stored volume to the sound server.
    m_app->m_MICRC = 8519;
    CSettingDlg& page = Open(volume);
    volume->Release();
    const auto volumeOf = [&](NullDevice::Kind kind, const char* name) {
        // A device that is not found reads as 0, far outside the tolerance of the checks below.
        // The 700 allowed there is about one hundredth of the scale, for the rounding of the
        // server's own volume steps.
        return Sound().Volume(kind, name).value_or(0);
    };
    // The recording volume at opening reaches the default source.
    EXPECT_NEAR(volumeOf(NullDevice::Kind::Source, karvo::audio::testing::kMicSource), 8519, 700);
    page.SendMessage(UM_SLIDER_MOVED, CSettingDlg::kRecordingSliderId, 40000);
    EXPECT_NEAR(volumeOf(NullDevice::Kind::Source, karvo::audio::testing::kMicSource), 40000, 700);
    EXPECT_EQ(m_app->m_MICRC, 40000);
    page.OnButtonClick(101);
    // The message of a drag still under way. It has to reach the server as the finished move above
    // does, so the member hears the change while dragging.
    page.SendMessage(UM_SLIDER_MOVING, CSettingDlg::kPlaybackSliderId, 21000);
    EXPECT_NEAR(volumeOf(NullDevice::Kind::Sink, karvo::audio::testing::kSpeakersSink), 21000, 700);
    EXPECT_EQ(m_app->m_VOL, 21000);
    // A null card has no monitor line: its volume is refused, which the speaker tab says.
    EXPECT_EQ(page.MonitorVolumeAvailable(), 0);
    EXPECT_EQ(page.FindString(4000)->shown, 1);
    EXPECT_EQ(page.FindString(4001)->shown, 1);
}

TEST_F(SettingsPageTest, TheLevelMeterFillsWithALoudMicrophoneOnTheMicrophoneTabOnly) {
    FakeVolume& volume = m_fake;
    CSettingDlg& page = Open(&volume);
    CBitmapSlider& meter = page.Slider(CSettingDlg::kLevelMeterId);
    page.OnButtonClick(102);
    EXPECT_TRUE(meter.IsWindowVisible());
    // The level builds up from the engine's microphone over time, so the test pumps messages until
    // the meter is full, for 5 seconds at most.
    EXPECT_TRUE(kvwin::test::PumpUntil([&] { return meter.GetPos() == 300; }, 5000)) << meter.GetPos();
    page.OnButtonClick(101);
    EXPECT_FALSE(meter.IsWindowVisible());
}

// On the microphone tab the member must hear the monitor line, so its mute is read, remembered and
// lifted. Leaving for another tab writes the remembered value back.
TEST_F(SettingsPageTest, TheMonitorLineIsUnmutedOnTheMicrophoneTabAndItsMuteComesBack) {
    FakeVolume& volume = m_fake;
    volume.monitorMute = 1;
    CSettingDlg& page = Open(&volume);
    struct Step {
        int button;
        std::vector<std::string> calls;   // the mute calls the press makes
        LONG mute;                        // the line's mute after it
    };
    // One continuous sequence in which each press starts from the state the last one left. The
    // mute starts at 1, is read and lifted by 102 and restored by 103. Going on from 103 to 101
    // restores it once more, which changes nothing, and a press on the tab already shown makes no
    // call.
    const Step steps[] = {
        {102, {"GetPlayMicMute", "SetPlayMicMute 0"}, 0},
        {102, {}, 0},                          // the tab already shown: nothing
        {103, {"SetPlayMicMute 1"}, 1},        // leaving it puts the mute back
        {101, {"SetPlayMicMute 1"}, 1},
        {101, {}, 1},
        {102, {"GetPlayMicMute", "SetPlayMicMute 0"}, 0},
        {106, {}, 0},                          // close leaves the line unmuted
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.button);
        // Cleared before the press, so only that press's calls are compared. The filter below
        // leaves out calls about other things, such as volumes.
        volume.calls.clear();
        page.OnButtonClick(step.button);
        std::vector<std::string> mutes;
        for (const std::string& call : volume.calls) {
            if (call.find("PlayMicMute") != std::string::npos) mutes.push_back(call);
        }
        EXPECT_EQ(mutes, step.calls);
        EXPECT_EQ(volume.monitorMute, step.mute);
    }
    // Cancel, by contrast, puts the earlier mute back.
    volume.monitorMute = 1;
    // The close button above ended the first page, so cancel is tried on a new one, with the mute
    // set to 1 beforehand.
    Open(&volume);
    Page().OnButtonClick(102);
    Page().OnButtonClick(105);
    EXPECT_EQ(volume.monitorMute, 1);
}

TEST_F(SettingsPageTest, ConfirmTellsAPlayerInAnotherProcessOfChangedDevicesAndCamera) {
    lobby::test::CrossProcessMessaging messaging;
    ASSERT_TRUE(messaging.Started());
    PeerProgram player("Karvona Player");
    // The player must have its window before anything is confirmed, or there would be nobody to
    // send to.
    ASSERT_TRUE(player.WaitForLine("ready"));
    FakeVolume& volume = m_fake;

    // Nothing changed: nothing is sent.
    Open(&volume);
    Page().OnButtonClick(104);
    // Another output only: both devices are chosen again and one record carries both.
    Open(&volume);
    ChooseFromList(lobby::kOutputListOwner, 1);
    EXPECT_EQ(m_main->Devices().m_currentOutputIndex, 0);   // not before confirm
    Page().OnButtonClick(104);
    EXPECT_EQ(m_main->Devices().m_currentOutputIndex, 1);
    // Another camera: its index.
    Open(&volume);
    {
        // Answers a message box that comes up while the camera is changed, which would otherwise
        // hold up the test.
        BoxAnswerer boxes;
        Page().OnButtonClick(103);
        ChooseFromList(lobby::kCameraListOwner, 2);
    }
    Page().OnButtonClick(104);
    // The camera's message is the last of the three confirms to be sent. Once it has arrived, the
    // device record sent before it has too, and its number can be checked.
    ASSERT_TRUE(player.WaitForLine("got " + std::to_string(protocol::COPYDATA_VIDEO_DEVICE)));

    const std::vector<std::string> devices = player.Messages(protocol::COPYDATA_DEVICE_OK);
    // One record from three confirms: the first changed nothing and the third changed only the
    // camera.
    ASSERT_EQ(devices.size(), 1u);
    protocol::DeviceChoiceRecord record{};
    ASSERT_EQ(devices[0].size(), sizeof record);
    // The bytes are copied into a record because a string's buffer need not be aligned for one.
    // The size is checked first, so the copy stays inside the message.
    std::memcpy(&record, devices[0].data(), sizeof record);
    EXPECT_EQ(record.playIndex, 1);
    EXPECT_EQ(protocol::GetTextField(record.playName, std::size(record.playName)), L"Headset");
    // The input was not changed, yet its index and name are sent with the new output, as the
    // record always describes both.
    EXPECT_EQ(record.recIndex, 0);
    EXPECT_EQ(protocol::GetTextField(record.recName, std::size(record.recName)), L"Microphone");
    const std::vector<std::string> cameras = player.Messages(protocol::COPYDATA_VIDEO_DEVICE);
    ASSERT_EQ(cameras.size(), 1u);
    // Starts at a value no camera has, so a failed copy cannot look like a choice.
    std::int32_t camera = -1;
    ASSERT_EQ(cameras[0].size(), sizeof camera);
    std::memcpy(&camera, cameras[0].data(), sizeof camera);
    EXPECT_EQ(camera, 2);
    EXPECT_EQ(m_main->Devices().m_cameraIndex, 2);
}

TEST_F(SettingsPageTest, ConfirmStoresTheVolumesOnlyInASettingsFileThatExists) {
    FakeVolume& volume = m_fake;
    const fs::path settings = lobby::test::ProgramFolder() / "Data/SystemConfg.ini";
    Open(&volume);
    Page().SendMessage(UM_SLIDER_MOVED, CSettingDlg::kRecordingSliderId, 12345);
    Page().OnButtonClick(104);
    // Confirm must not create the file: without one the volumes are simply not stored.
    EXPECT_FALSE(fs::exists(settings));

    // The file starts with a section of another kind, which must still be there after the volumes
    // are written.
    std::ofstream(settings) << "[ExitSetup]\nExitFlg=1\n";
    Open(&volume);
    // The positions are set without slider messages, so confirm has to read them from the sliders.
    // The three different values show which key each one lands in: VOL for playback, MIC for the
    // monitor line and MICRC for recording.
    Page().Slider(CSettingDlg::kRecordingSliderId).SetPos(1111);
    Page().Slider(CSettingDlg::kPlaybackSliderId).SetPos(2222);
    Page().Slider(CSettingDlg::kMonitorSliderId).SetPos(3333);
    Page().OnButtonClick(104);
    const std::wstring path = settings.wstring();
    EXPECT_EQ(ReadIniString(L"AudioSet", L"VOL", path), L"2222");
    EXPECT_EQ(ReadIniString(L"AudioSet", L"MIC", path), L"3333");
    EXPECT_EQ(ReadIniString(L"AudioSet", L"MICRC", path), L"1111");
    EXPECT_EQ(ReadIniString(L"ExitSetup", L"ExitFlg", path), L"1");
    EXPECT_EQ(m_app->m_VOL, 2222);
    EXPECT_EQ(volume.recording, 1111u);
    // Taken away again so that it does not change what later tests find in the shared program
    // folder.
    fs::remove(settings);
}

TEST_F(SettingsPageTest, TheBoostSwitchGoesBothWaysWithTheTuningConsoleAndIsNeverEchoed) {
    lobby::test::CrossProcessMessaging messaging;
    ASSERT_TRUE(messaging.Started());
    FakeVolume& volume = m_fake;
    CSettingDlg& page = Open(&volume);
    page.OnButtonClick(102);
    ASSERT_EQ(page.BoostSupported(), 1);
    ASSERT_EQ(page.BoostOn(), 0);

    // The console switches it on: taken, nothing sent back.
    PeerProgram console("TiaoYinTai", 1);
    ASSERT_TRUE(console.WaitForLine("sent 1"));
    Settle(50);
    EXPECT_EQ(page.BoostOn(), 1);
    EXPECT_EQ(volume.boost, 1);
    // Sending the change back would make the two windows answer each other without end.
    EXPECT_TRUE(console.Messages(protocol::COPYDATA_MIC_BOOST).empty());

    // Messages of other codes are not the switch.
    std::int32_t off = 0;
    // The payload is the same zero that would switch the boost off, so only the message's code can
    // keep the page from taking it.
    COPYDATASTRUCT other{protocol::COPYDATA_CHARGE_SONG, sizeof off, &off};
    page.SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&other));
    EXPECT_EQ(page.BoostOn(), 1);

    // The member switches it off: the console hears it.
    const RECT& box = lobby::kBoostBox;
    // A press 3 px inside the box goes through the page's own hit test, as the member's click
    // does.
    page.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(box.left + 3, box.top + 3));
    EXPECT_EQ(page.BoostOn(), 0);
    EXPECT_EQ(volume.boost, 0);
    ASSERT_TRUE(console.WaitForLine("got 0"));
    const std::vector<std::string> sent = console.Messages(protocol::COPYDATA_MIC_BOOST);
    ASSERT_EQ(sent.size(), 1u);
    // The switch travels as a 32-bit number, so off arrives as four zero bytes.
    EXPECT_EQ(sent[0], std::string(4, '\0'));
}

}  // namespace
