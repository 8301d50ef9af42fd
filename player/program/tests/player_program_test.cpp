// The KarvonaPlayer program itself, run as the lobby runs it: in a copy of the program
// folder, with a runtime folder and a sound server of the test's own, the engine on no
// sound device, and a window of the test standing for the lobby.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>

#include "karvo/audio/testing/pulse_daemon.h"
#include "karvo/copydata_protocol.h"
#include "karvo/testing/child_process.h"
#include "karvo/testing/temp_folder.h"
#include "kvwin/cross_process.h"
#include "kvwin/messages.h"
#include "kvwin/queue.h"
#include "kvwin/styles.h"
#include "kvwin/window_api.h"
#include "support/kvwin_test_support.h"

namespace {

using karvo::audio::testing::NullDevice;
using karvo::audio::testing::PrivatePulseDaemon;
using karvo::testing::ChildOptions;
using karvo::testing::ChildProcess;
using kvwin::test::PumpUntil;
namespace copydata = karvo::copydata;

// The limit in milliseconds of a single wait, not of a whole test: a test with several waits in a
// row can take a multiple of it before it fails.
constexpr int kStartMs = 20000;
constexpr const wchar_t* kStartupBoxTitle = L"KarvonaPlayer";

using Params = std::vector<std::pair<std::string, std::string>>;

// The ten parameters of a complete session. The missing-parameter test removes entries by these
// exact names, and the cap test searches the output for this SecretKey value, so a change here has
// to be made there too.
Params FullSession(const std::string& deviceIn = "Karvo Test Microphone") {
    return {{"SessionID", "S-1"},   {"UserID", "10086"},     {"SecretKey", "0123456789abcdef"},
            {"userToneLevel", "3"}, {"userToneSex", "1"},    {"DeviceIDOut", "0"},
            {"DeviceIDIn", "0"},    {"DeviceOut", "Karvo Test Speakers"}, {"DeviceIn", deviceIn},
            {"DeviceVideo", "0"}};
}

// The parameters as the lobby prints them.
std::string Text(const Params& params) {
    std::string text = "<Set>\n";
    // Names and values go in without escaping, so a value given here must hold no quote, ampersand
    // or angle bracket.
    for (const auto& [name, value] : params) text += "    <Param Name=\"" + name + "\" Value=\"" + value + "\" />\n";
    // The closing tag with its line end is seven characters; the cap test counts back that many to
    // insert its blanks before it.
    return text + "</Set>\n";
}

// The text as a command line splits it at its blanks.
std::vector<std::string> Arguments(const std::string& text) {
    std::vector<std::string> arguments;
    std::istringstream words(text);
    // Extraction drops every run of blanks and line ends. The DeviceOut line becomes six
    // arguments: <Param, Name="DeviceOut", Value="Karvo, Test, Speakers" and />. The quotes stay
    // in the words.
    for (std::string word; words >> word;) arguments.push_back(word);
    return arguments;
}

// All three lookups use the same window class, so the title alone tells the windows apart. Each
// call searches afresh and gives null while no such window exists, which is why the tests can poll
// them.
HWND PlayerWindow() { return ::FindWindow(copydata::kDialogClass, copydata::kPlayerWindowTitle); }
HWND QuitBox() { return ::FindWindow(copydata::kDialogClass, copydata::kPlayerQuitBoxTitle); }
HWND StartupBox() { return ::FindWindow(copydata::kDialogClass, kStartupBoxTitle); }

// The runtime folder, the messaging and the sound server last for the whole suite; the program
// copy, the lobby window and the received messages belong to one test. Changes made to the sound
// server therefore carry over into later tests.
class PlayerProgram : public testing::Test {
protected:
    // The programs of these tests meet in a runtime folder of their own, so no other
    // program of this user finds their windows or holds their lock; the sound server is
    // theirs too.
    static void SetUpTestSuite() {
        s_runtime = new TempFolder;
        // The XDG rules ask for a runtime folder that only its owner can enter (mode 0700). The
        // variable is set before the messaging and the sound server start, so that both find this
        // folder.
        std::filesystem::permissions(s_runtime->Path(), std::filesystem::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", s_runtime->Path().c_str(), 1);
        ASSERT_TRUE(kvwin::StartCrossProcessMessaging());
        s_daemon = new PrivatePulseDaemon;
        // A failed assertion returns from here at once, at worst with s_daemon still null, which
        // the delete in TearDownTestSuite accepts.
        ASSERT_TRUE(s_daemon->Start()) << s_daemon->Error();
    }
    static void TearDownTestSuite() {
        // The reverse of the setup: the folder goes last, after the messaging and the sound server
        // that were started with it.
        kvwin::StopCrossProcessMessaging();
        delete s_daemon;
        delete s_runtime;
    }

    void SetUp() override {
        // A new copy for each test, so files the player writes in one test cannot satisfy the
        // Exists checks of another.
        std::filesystem::copy(PLAYER_PROGRAM_FOLDER, m_folder, std::filesystem::copy_options::recursive);
    }

    std::unique_ptr<ChildProcess> StartPlayer(std::vector<std::string> arguments,
                                              std::optional<std::string> input = std::nullopt) {
        ChildOptions options;
        options.arguments = std::move(arguments);
        options.environment = {"KARVONA_AUDIO=null", "QT_QPA_PLATFORM=offscreen"};
        options.input = std::move(input);
        // Every start within a test names the same file. The missing-parameter loop compares all
        // of StartupLines with one message, so it relies on each start beginning this file anew.
        options.outputFile = m_temp.Path() / "output.txt";
        return std::make_unique<ChildProcess>(m_folder / "KarvonaPlayer", options);
    }
    std::unique_ptr<ChildProcess> StartPlayer(const Params& params) { return StartPlayer(Arguments(Text(params))); }
    std::unique_ptr<ChildProcess> StartFromInput(const std::string& text) {
        // The text goes in whole, not split into words, so the blanks and characters of a device
        // name arrive as written.
        return StartPlayer({copydata::kLaunchParamsStdinArgument}, text);
    }

    std::string Output() const { return FileText(m_temp.Path() / "output.txt"); }
    // The lines of the start's boxes in the output (the network library writes its own).
    std::string StartupLines() const {
        std::string lines;
        const std::string output = Output();
        // The length includes the line end: a line starting at 10 with its line end at 35 gives 26
        // characters. If the last line has no line end, npos + 1 wraps to 0 and the subtraction to
        // a huge count, which substr cuts at the end of the text.
        for (size_t at = output.find("KarvonaPlayer: "); at != std::string::npos; at = output.find("KarvonaPlayer: ", at + 1))
            lines += output.substr(at, output.find('\n', at) + 1 - at);
        return lines;
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(m_folder / name); }

    // The lobby's window: it keeps the copy-data codes and sizes it is sent.
    void OpenLobby() {
        ASSERT_TRUE(m_lobby.CreateEx(0, copydata::kDialogClass, copydata::kLobbyWindowTitle, WS_POPUP, 0, 0, 100, 100, nullptr));
        m_lobby.SetHandler([this](UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
            if (message != WM_COPYDATA) return false;
            const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            // Only the code and the size are kept: the data behind a WM_COPYDATA pointer is valid
            // only while the message is being handled.
            m_received.emplace_back(data->dwData, data->cbData);
            *result = TRUE;
            return true;
        });
    }

    // Waits for the player's end, pumping this thread (the lobby answers from it); false
    // when a quit question showed meanwhile.
    static bool EndedWithoutQuestion(ChildProcess& player) {
        bool asked = false;
        const bool ended = PumpUntil(
            [&] {
                // The flag stays set once a box was seen, so a question that closes again before
                // the player ends still counts.
                asked = asked || QuitBox() != nullptr;
                return !player.Running();
            },
            kStartMs);
        return ended && !asked;
    }

    static TempFolder* s_runtime;
    static PrivatePulseDaemon* s_daemon;
    TempFolder m_temp;
    // Built from m_temp, so m_temp has to stay declared above it: members are initialised in the
    // order of their declaration.
    const std::filesystem::path m_folder = m_temp.Path() / "player";
    kvwin::test::RecordingWnd m_lobby;
    std::vector<std::pair<ULONG_PTR, DWORD>> m_received;
};

TempFolder* PlayerProgram::s_runtime = nullptr;
PrivatePulseDaemon* PlayerProgram::s_daemon = nullptr;

TEST_F(PlayerProgram, WithoutTheLobbyDoesTheWholeStartAndEndsSilently) {
    std::unique_ptr<ChildProcess> player = StartPlayer(FullSession());
    bool shown = false;
    ASSERT_TRUE(PumpUntil(
        [&] {
            // Looked at on every turn of the wait, since a window that came and went would leave
            // no trace after the end.
            shown = shown || PlayerWindow() != nullptr || StartupBox() != nullptr;
            return !player->Running();
        },
        kStartMs));
    EXPECT_EQ(player->ExitCode(), 0);
    EXPECT_FALSE(shown);
    EXPECT_EQ(Output().find("KarvonaPlayer:"), std::string::npos) << Output();
    // The files show that the player got through its start; an early exit with code 0 would pass
    // the checks above.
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
        // Without this the second round would find the first round's announcement, and the wait
        // below would not wait for the new one.
        m_received.clear();
        // The device starts muted and at 40000, both different from what the player should set, so
        // the change while it runs and the return afterwards can each be seen. The microphone is
        // muted as the control that must stay untouched.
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
        // PulseAudio's normal volume is 65536, the scale compared here ends at 65535. The division
        // rounds down: 10001 gives 10000, while 10000 would give 9999. The product is taken in 64
        // bits because it outgrows 32 from a volume of 65538.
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

    // Posted, not sent: a send would hold this thread until the player had handled the message,
    // and the test still has to answer the question.
    ASSERT_TRUE(::PostMessage(PlayerWindow(), WM_CLOSE, 0, 0));
    ASSERT_TRUE(PumpUntil([] { return QuitBox() != nullptr; }, kStartMs));
    ASSERT_TRUE(::PostMessage(QuitBox(), WM_COMMAND, IDCANCEL, 0));
    ASSERT_TRUE(PumpUntil([] { return QuitBox() == nullptr; }, kStartMs));
    // Time for a player that wrongly took Cancel as a yes to end; checked at once, it could still
    // be running.
    kvwin::test::PumpFor(300);
    EXPECT_TRUE(player->Running()) << "Cancel keeps the player";
    EXPECT_NE(PlayerWindow(), nullptr);

    // Asking again after a Cancel shows that the first answer left the question working.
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
    // Both players have started by now, so a count of one means that the second ended without
    // announcing itself to the lobby.
    EXPECT_EQ(std::count(m_received.begin(), m_received.end(), std::pair<ULONG_PTR, DWORD>{copydata::COPYDATA_PLAYER_READY, 0}), 1);

    m_lobby.DestroyWindow();
    ASSERT_TRUE(EndedWithoutQuestion(*first));
}

TEST_F(PlayerProgram, AMissingParameterIsNamedAndEndsTheStart) {
    // The keys are the names as sent, the texts are what the player shows. They differ in case for
    // two: userToneLevel is reported as UserToneLevel, userToneSex as UserToneSex.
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
        // Compared as a whole, so a second message after the first would fail too.
        EXPECT_EQ(StartupLines(), "KarvonaPlayer: " + message + "\n");
        ASSERT_TRUE(::PostMessage(StartupBox(), WM_COMMAND, IDOK, 0));
        // The next round starts only after this end; otherwise its wait could find the box of this
        // player.
        ASSERT_TRUE(PumpUntil([&] { return !player->Running(); }, kStartMs));
        EXPECT_EQ(player->ExitCode(), 0);
        EXPECT_EQ(PlayerWindow(), nullptr);
    }
}

TEST_F(PlayerProgram, ParametersOnStandardInputAreReadUpToTheirCap) {
    std::string tooLong = Text(FullSession());
    // The blanks go in just before the closing tag, which pushes it past the cap while all the
    // parameters stay in front.
    tooLong.insert(tooLong.size() - 7, std::string(copydata::kLaunchParamsCap, ' '));
    std::unique_ptr<ChildProcess> player = StartFromInput(tooLong);
    ASSERT_TRUE(PumpUntil([] { return StartupBox() != nullptr; }, kStartMs)) << Output();
    // SessionID is the first entry of the text and still is reported as absent: a text over the
    // cap counts as holding no parameters, not as a shortened session.
    EXPECT_EQ(StartupLines(), "KarvonaPlayer: SessionID参数不存在\n");
    ::PostMessage(StartupBox(), WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(PumpUntil([&] { return !player->Running(); }, kStartMs));
    EXPECT_EQ(Output().find("0123456789abcdef"), std::string::npos) << "the key never shows";
}

}  // namespace
