// What the tests of the KarvonaPlayer program share: the program itself, run as the lobby
// runs it, in a copy of the program folder, with a runtime folder and a sound server of the
// tests' own, the engine on no sound device, and a window of the test standing for the lobby.
#pragma once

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

namespace playertest {

using karvo::audio::testing::NullDevice;
using karvo::audio::testing::PrivatePulseDaemon;
using karvo::testing::ChildOptions;
using karvo::testing::ChildProcess;
using kvwin::test::PumpUntil;
namespace copydata = karvo::copydata;

constexpr int kStartMs = 20000;
constexpr const wchar_t* kStartupBoxTitle = L"KarvonaPlayer";

using Params = std::vector<std::pair<std::string, std::string>>;

inline Params FullSession(const std::string& deviceIn = "Karvo Test Microphone") {
    return {{"SessionID", "S-1"},   {"UserID", "10086"},     {"SecretKey", "0123456789abcdef"},
            {"userToneLevel", "3"}, {"userToneSex", "1"},    {"DeviceIDOut", "0"},
            {"DeviceIDIn", "0"},    {"DeviceOut", "Karvo Test Speakers"}, {"DeviceIn", deviceIn},
            {"DeviceVideo", "0"}};
}

// The parameters as the lobby prints them.
inline std::string Text(const Params& params) {
    std::string text = "<Set>\n";
    for (const auto& [name, value] : params) text += "    <Param Name=\"" + name + "\" Value=\"" + value + "\" />\n";
    return text + "</Set>\n";
}

// The text as a command line splits it at its blanks.
inline std::vector<std::string> Arguments(const std::string& text) {
    std::vector<std::string> arguments;
    std::istringstream words(text);
    for (std::string word; words >> word;) arguments.push_back(word);
    return arguments;
}

inline HWND PlayerWindow() { return ::FindWindow(copydata::kDialogClass, copydata::kPlayerWindowTitle); }
inline HWND QuitBox() { return ::FindWindow(copydata::kDialogClass, copydata::kPlayerQuitBoxTitle); }
inline HWND StartupBox() { return ::FindWindow(copydata::kDialogClass, kStartupBoxTitle); }

class PlayerProgram : public testing::Test {
protected:
    // The programs of these tests meet in a runtime folder of their own, so no other
    // program of this user finds their windows or holds their lock; the sound server is
    // theirs too.
    static void SetUpTestSuite() {
        s_runtime = new TempFolder;
        std::filesystem::permissions(s_runtime->Path(), std::filesystem::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", s_runtime->Path().c_str(), 1);
        ASSERT_TRUE(kvwin::StartCrossProcessMessaging());
        s_daemon = new PrivatePulseDaemon;
        ASSERT_TRUE(s_daemon->Start()) << s_daemon->Error();
    }
    static void TearDownTestSuite() {
        kvwin::StopCrossProcessMessaging();
        delete s_daemon;
        delete s_runtime;
    }

    void SetUp() override {
        std::filesystem::copy(PLAYER_PROGRAM_FOLDER, m_folder, std::filesystem::copy_options::recursive);
    }

    std::unique_ptr<ChildProcess> StartPlayer(std::vector<std::string> arguments,
                                              std::optional<std::string> input = std::nullopt) {
        ChildOptions options;
        options.arguments = std::move(arguments);
        options.environment = {"KARVONA_AUDIO=null", "QT_QPA_PLATFORM=offscreen"};
        options.input = std::move(input);
        options.outputFile = m_temp.Path() / "output.txt";
        return std::make_unique<ChildProcess>(m_folder / "KarvonaPlayer", options);
    }
    std::unique_ptr<ChildProcess> StartPlayer(const Params& params) { return StartPlayer(Arguments(Text(params))); }
    std::unique_ptr<ChildProcess> StartFromInput(const std::string& text) {
        return StartPlayer({copydata::kLaunchParamsStdinArgument}, text);
    }

    std::string Output() const { return FileText(m_temp.Path() / "output.txt"); }
    // The lines of the start's boxes in the output (the network library writes its own).
    std::string StartupLines() const {
        std::string lines;
        const std::string output = Output();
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
                asked = asked || QuitBox() != nullptr;
                return !player.Running();
            },
            kStartMs);
        return ended && !asked;
    }

    static inline TempFolder* s_runtime = nullptr;
    static inline PrivatePulseDaemon* s_daemon = nullptr;
    TempFolder m_temp;
    const std::filesystem::path m_folder = m_temp.Path() / "player";
    kvwin::test::RecordingWnd m_lobby;
    std::vector<std::pair<ULONG_PTR, DWORD>> m_received;
};

}  // namespace playertest
