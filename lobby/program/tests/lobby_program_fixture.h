// The lobby program as a member runs it, in a program folder of the test's own: the real
// KarvoMobile and its data, a stand-in for the player, config.ini pointing at stand-ins
// of the services on loopback, a private sound server, and runtime and configuration
// folders of the test's own so that no other program of this user meets it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "karvo/audio/testing/pulse_daemon.h"
#include "karvo/testing/child_process.h"
#include "karvo/testing/temp_folder.h"
#include "kvwin/types.h"
#include "support/stand_in_server.h"

namespace lobby::test {

// The messages the player's stand-in logged: "got CODE HEX" and its own marks.
struct PlayerLine {
    std::string text;
    unsigned long code = 0;   // of a "got" line
    std::string bytes;        // of a "got" line
};

class LobbyProgramTest : public testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // The scripts of a member's session: server list, login, registration, account, rights,
    // order numbers and charges; each test changes what it needs after.
    void ScriptMemberSession();
    // user.dat and user.key of a remembered login with auto-login on.
    void SaveAutoLogin();
    std::unique_ptr<karvo::testing::ChildProcess> StartLobby() const;

    // The lobby's window (the main window while signed in), found from this process.
    static HWND LobbyWindow();
    // Sends the lobby a copy-data message with a protocol text (or no data when empty).
    static LRESULT SendToLobby(ULONG_PTR code, const std::wstring& text = {});
    // Presses a button of the main window until the player's stand-in has started.
    bool StartPlayerFromMainWindow();

    std::vector<PlayerLine> PlayerLog() const;
    // Waits (pumping this thread's windows) until the log has a line that satisfies the test.
    bool WaitForPlayerLine(const std::string& prefix, int timeoutMs = 20000) const;
    // The bodies the main stand-in received for a command.
    std::vector<std::string> Bodies(uint16_t command) const;
    bool WaitForRequest(uint16_t command, size_t count = 1, int timeoutMs = 20000) const;

    std::filesystem::path Folder() const { return m_folder.Path(); }

    testing_support::StandInServer m_main;
    testing_support::StandInServer m_node;
    TempFolder m_folder;

private:
    static TempFolder* s_runtime;
    static TempFolder* s_config;
    static karvo::audio::testing::PrivatePulseDaemon* s_sound;
};

}  // namespace lobby::test
