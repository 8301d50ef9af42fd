// The KarvonaPlayer program itself, run as the lobby runs it: in a copy of the program
// folder, with a runtime folder and a sound server of the test's own, the engine on no
// sound device, and a window of the test standing for the lobby.
#include "player_program_fixture.h"

namespace {

using namespace playertest;
using kvwin::test::PumpUntil;
namespace copydata = karvo::copydata;

TEST_F(PlayerProgram, WithoutTheLobbyDoesTheWholeStartAndEndsSilently) {
    std::unique_ptr<ChildProcess> player = StartPlayer(FullSession());
    bool shown = false;
    ASSERT_TRUE(PumpUntil(
        [&] {
            shown = shown || PlayerWindow() != nullptr || StartupBox() != nullptr;
            return !player->Running();
        },
        kStartMs));
    EXPECT_EQ(player->ExitCode(), 0);
    EXPECT_FALSE(shown);
    EXPECT_EQ(Output().find("KarvonaPlayer:"), std::string::npos) << Output();
    EXPECT_TRUE(Exists("Data/AppSets/AudioDeviceConfig.xml"));
    EXPECT_TRUE(Exists("Data/AppSets/AudioDefConfig.xml"));
    EXPECT_TRUE(Exists("Temp"));
}

TEST_F(PlayerProgram, RunsWhileTheLobbysWindowExistsAndGivesTheMixerBackAfter) {
    // The recording device chosen by its name: the lobby writes names as the system has them.
    const NullDevice outsideGbk{NullDevice::Kind::Source, "karvo_astral", "Karvo 🎤 Mic ☃", ""};
    ASSERT_TRUE(s_daemon->LoadNullDevice(outsideGbk).has_value());
    struct Case {
        const char* source;
        std::string deviceIn;
    };
    const Case cases[] = {
        {karvo::audio::testing::kLineSource, "线路输入 Karvo Line In"},
        {"karvo_astral", "Karvo 🎤 Mic ☃"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        m_received.clear();
        ASSERT_TRUE(s_daemon->SetMuted(NullDevice::Kind::Source, c.source, true));
        ASSERT_TRUE(s_daemon->SetVolume(NullDevice::Kind::Source, c.source, 40000));
        ASSERT_TRUE(s_daemon->SetMuted(NullDevice::Kind::Source, karvo::audio::testing::kMicSource, true));
        OpenLobby();
        std::unique_ptr<ChildProcess> player = StartFromInput(Text(FullSession(c.deviceIn)));
        ASSERT_TRUE(PumpUntil([&] { return PlayerWindow() != nullptr && !m_received.empty(); }, kStartMs)) << Output();
        EXPECT_EQ(m_received.front(), (std::pair<ULONG_PTR, DWORD>{copydata::COPYDATA_PLAYER_READY, 0}));

        // While it runs its recording device is heard, at the settings' recording volume.
        EXPECT_EQ(s_daemon->Muted(NullDevice::Kind::Source, c.source), false);
        const std::optional<uint32_t> volume = s_daemon->Volume(NullDevice::Kind::Source, c.source);
        ASSERT_TRUE(volume.has_value());
        EXPECT_EQ(uint64_t{*volume} * 65535 / 65536, 10000u);
        EXPECT_EQ(s_daemon->Muted(NullDevice::Kind::Source, karvo::audio::testing::kMicSource), true)
            << "another device than the lobby's choice was changed";

        m_lobby.DestroyWindow();
        ASSERT_TRUE(EndedWithoutQuestion(*player));
        EXPECT_EQ(player->ExitCode(), 0);
        EXPECT_EQ(s_daemon->Muted(NullDevice::Kind::Source, c.source), true);
        EXPECT_EQ(s_daemon->Volume(NullDevice::Kind::Source, c.source), 40000u);
    }
}

TEST_F(PlayerProgram, AClosedWindowAsksFirst) {
    OpenLobby();
    std::unique_ptr<ChildProcess> player = StartPlayer(FullSession());
    ASSERT_TRUE(PumpUntil([] { return PlayerWindow() != nullptr; }, kStartMs)) << Output();

    ASSERT_TRUE(::PostMessage(PlayerWindow(), WM_CLOSE, 0, 0));
    ASSERT_TRUE(PumpUntil([] { return QuitBox() != nullptr; }, kStartMs));
    ASSERT_TRUE(::PostMessage(QuitBox(), WM_COMMAND, IDCANCEL, 0));
    ASSERT_TRUE(PumpUntil([] { return QuitBox() == nullptr; }, kStartMs));
    kvwin::test::PumpFor(300);
    EXPECT_TRUE(player->Running()) << "Cancel keeps the player";
    EXPECT_NE(PlayerWindow(), nullptr);

    ASSERT_TRUE(::PostMessage(PlayerWindow(), WM_CLOSE, 0, 0));
    ASSERT_TRUE(PumpUntil([] { return QuitBox() != nullptr; }, kStartMs));
    ASSERT_TRUE(::PostMessage(QuitBox(), WM_COMMAND, IDOK, 0));
    ASSERT_TRUE(PumpUntil([&] { return !player->Running(); }, kStartMs));
    EXPECT_EQ(player->ExitCode(), 0);
}

TEST_F(PlayerProgram, ASecondStartLeavesTheFirstPlayerAndEnds) {
    OpenLobby();
    std::unique_ptr<ChildProcess> first = StartPlayer(FullSession());
    ASSERT_TRUE(PumpUntil([] { return PlayerWindow() != nullptr; }, kStartMs)) << Output();
    const HWND firstWindow = PlayerWindow();

    std::unique_ptr<ChildProcess> second = StartPlayer(FullSession());
    ASSERT_TRUE(PumpUntil([&] { return !second->Running(); }, kStartMs));
    EXPECT_EQ(second->ExitCode(), 0);
    EXPECT_TRUE(first->Running());
    EXPECT_TRUE(::IsWindow(firstWindow));
    EXPECT_EQ(std::count(m_received.begin(), m_received.end(), std::pair<ULONG_PTR, DWORD>{copydata::COPYDATA_PLAYER_READY, 0}), 1);

    m_lobby.DestroyWindow();
    ASSERT_TRUE(EndedWithoutQuestion(*first));
}

TEST_F(PlayerProgram, AMissingParameterIsNamedAndEndsTheStart) {
    const std::map<std::string, std::string> messages = {
        {"SessionID", "SessionID参数不存在"},         {"UserID", "UserID参数不存在"},
        {"SecretKey", "SecretKey参数不存在"},         {"userToneLevel", "UserToneLevel参数不存在"},
        {"userToneSex", "UserToneSex参数不存在"},     {"DeviceIDOut", "DeviceIDOut参数不存在"},
        {"DeviceIDIn", "DeviceIDIn参数不存在"},       {"DeviceOut", "DeviceOut参数不存在"},
        {"DeviceIn", "DeviceIn参数不存在"},           {"DeviceVideo", "DeviceVideo参数不存在"},
    };
    OpenLobby();
    for (const auto& entry : messages) {
        const std::string& missing = entry.first;
        const std::string& message = entry.second;
        SCOPED_TRACE(missing);
        Params params = FullSession();
        std::erase_if(params, [&](const auto& param) { return param.first == missing; });
        std::unique_ptr<ChildProcess> player = StartPlayer(params);
        ASSERT_TRUE(PumpUntil([] { return StartupBox() != nullptr; }, kStartMs)) << Output();
        EXPECT_EQ(StartupLines(), "KarvonaPlayer: " + message + "\n");
        ASSERT_TRUE(::PostMessage(StartupBox(), WM_COMMAND, IDOK, 0));
        ASSERT_TRUE(PumpUntil([&] { return !player->Running(); }, kStartMs));
        EXPECT_EQ(player->ExitCode(), 0);
        EXPECT_EQ(PlayerWindow(), nullptr);
    }
}

TEST_F(PlayerProgram, ParametersOnStandardInputAreReadUpToTheirCap) {
    std::string tooLong = Text(FullSession());
    tooLong.insert(tooLong.size() - 7, std::string(copydata::kLaunchParamsCap, ' '));
    std::unique_ptr<ChildProcess> player = StartFromInput(tooLong);
    ASSERT_TRUE(PumpUntil([] { return StartupBox() != nullptr; }, kStartMs)) << Output();
    EXPECT_EQ(StartupLines(), "KarvonaPlayer: SessionID参数不存在\n");
    ::PostMessage(StartupBox(), WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(PumpUntil([&] { return !player->Running(); }, kStartMs));
    EXPECT_EQ(Output().find("0123456789abcdef"), std::string::npos) << "the key never shows";
}

}  // namespace
