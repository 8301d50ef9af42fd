// KarvoMobile itself, in a program folder of the test's own, against stand-ins of the
// services: it signs a saved member in, starts the player with the session on its
// standard input, answers and carries the player's messages, and ends as the updater and
// a lost link ask; a second lobby raises the first and ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "karvo/audio/wave_devices.h"
#include "karvo/copydata_protocol.h"
#include "karvo/text_codec.h"
#include "kvwin/control_codes.h"
#include "kvwin/messages.h"
#include "kvwin/styles.h"
#include "kvwin/window_api.h"
#include "lobby_program_fixture.h"
#include "support/kvwin_test_support.h"

namespace {

namespace fs = std::filesystem;
namespace protocol = karvo::copydata;
using lobby::test::LobbyProgramTest;
using lobby::test::PlayerLine;
using testing_support::ScriptedAnswer;

std::string Rows(const std::string& fields) { return "<ROOT><ITEM>" + fields + "</ITEM></ROOT>"; }

bool Holds(const std::string& body, const std::string& field) { return body.find(field) != std::string::npos; }

std::string Utf8Name(karvo::audio::WaveDirection direction) {
    const auto devices = karvo::audio::ListWaveDevices(direction);
    return devices.empty() ? std::string() : karvo::WideToUtf8(devices.front().name);
}

// The index of the first logged message of the code at or after a line, or -1.
int FindLine(const std::vector<PlayerLine>& lines, unsigned long code, std::size_t from = 0) {
    for (std::size_t i = from; i < lines.size(); ++i) {
        if (lines[i].code == code && lines[i].text.rfind("got ", 0) == 0) return int(i);
    }
    return -1;
}

int FindText(const std::vector<PlayerLine>& lines, const std::string& text) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].text == text) return int(i);
    }
    return -1;
}

TEST_F(LobbyProgramTest, ASavedMemberSignsInStartsThePlayerAndTheLobbyCarriesItsMessages) {
    ScriptMemberSession();
    SaveAutoLogin();
    auto lobby = StartLobby();

    // The saved login signs in by itself; the main window asks for the account.
    ASSERT_TRUE(WaitForRequest(6309));
    EXPECT_TRUE(Holds(Bodies(6309)[0], "<USERID>member</USERID>"));
    EXPECT_TRUE(Holds(Bodies(6309)[0], "<PASSWORD>secret</PASSWORD>"));
    ASSERT_TRUE(WaitForRequest(6318));
    ASSERT_TRUE(StartPlayerFromMainWindow());

    // The player got one argument, and the session on its standard input.
    EXPECT_EQ(FileText(Folder() / "player.args"), std::string(protocol::kLaunchParamsStdinArgument) + "\n");
    const std::string session = FileText(Folder() / "player.stdin");
    EXPECT_TRUE(Holds(session, "<Param Name=\"SessionID\" Value=\"S-1\" />")) << session;
    EXPECT_TRUE(Holds(session, "<Param Name=\"UserID\" Value=\"u1\" />"));
    EXPECT_TRUE(Holds(session, "<Param Name=\"SecretKey\" Value=\"sk-1\" />"));
    EXPECT_TRUE(Holds(session, "<Param Name=\"userToneSex\" Value=\"1\" />"));
    EXPECT_TRUE(Holds(session, "<Param Name=\"DeviceIDOut\" Value=\"0\" />"));
    EXPECT_TRUE(Holds(session, "<Param Name=\"DeviceOut\" Value=\"" + Utf8Name(karvo::audio::WaveDirection::Output) +
                                   "\" />"));
    EXPECT_TRUE(Holds(session, "<Param Name=\"DeviceIn\" Value=\"" + Utf8Name(karvo::audio::WaveDirection::Input) +
                                   "\" />"));
    EXPECT_TRUE(Holds(session, "<Param Name=\"DeviceVideo\" Value=\"0\" />"));

    // Its readiness gets the account record, then the web addresses, inside its send.
    ASSERT_TRUE(WaitForPlayerLine("sent 9219"));
    std::vector<PlayerLine> lines = PlayerLog();
    const int record = FindLine(lines, protocol::COPYDATA_STATE_RECORD);
    const int addresses = FindLine(lines, protocol::COPYDATA_SERVER_LIST);
    ASSERT_GE(record, 0);
    ASSERT_GT(addresses, record);
    EXPECT_LT(addresses, FindText(lines, "sent 9219"));
    EXPECT_GT(record, FindText(lines, "sending 9219"));
    protocol::AccountStateRecord state{};
    ASSERT_EQ(lines[record].bytes.size(), sizeof state);
    std::memcpy(&state, lines[record].bytes.data(), sizeof state);
    EXPECT_EQ(state.goldMic, 1);
    EXPECT_EQ(state.level, 3);
    EXPECT_EQ(state.freeSongsLeft, 2);
    EXPECT_EQ(protocol::GetTextField(state.balance, 26), L"12.50");
    const std::string list = lines[addresses].bytes;
    const std::wstring listText = karvo::Utf16LeToWide(list.substr(0, list.size() - 2));
    EXPECT_EQ(std::count(listText.begin(), listText.end(), L','), 12);
    EXPECT_EQ(listText.rfind(L"https://home.karvo.example/,", 0), 0u);

    // Song started, voice key result and the two charges reach the services.
    EXPECT_EQ(SendToLobby(protocol::COPYDATA_SONG_STARTED, L"123,abc"), TRUE);
    ASSERT_TRUE(WaitForRequest(6301));
    EXPECT_TRUE(Holds(Bodies(6301)[0], "<SONGID>123</SONGID>") && Holds(Bodies(6301)[0], "<SONGNAME>abc</SONGNAME>") &&
                Holds(Bodies(6301)[0], "<OPTTYPE>5</OPTTYPE>"))
        << Bodies(6301)[0];
    EXPECT_EQ(SendToLobby(protocol::COPYDATA_TONE_RESULT, L"5,1,3,220"), TRUE);
    ASSERT_TRUE(WaitForRequest(6316));
    const std::string tone = Bodies(6316)[0];
    EXPECT_TRUE(Holds(tone, "<TONE>3</TONE>") && Holds(tone, "<HERTZ>220</HERTZ>") && Holds(tone, "<SEX>1</SEX>") &&
                Holds(tone, "<TREBLE>5</TREBLE>") && Holds(tone, "<SOUND>SUQzAwAAAAAAAHRvbmU=</SOUND>"))
        << tone;

    const std::size_t ordersBefore = m_main.RequestsFor(6320).size();
    EXPECT_EQ(SendToLobby(protocol::COPYDATA_CHARGE_SONG, L"S1,song one"), TRUE);
    ASSERT_TRUE(WaitForRequest(6320, ordersBefore + 1));
    ASSERT_TRUE(WaitForRequest(6307, 1));
    EXPECT_TRUE(Holds(Bodies(6307)[0], "<SONGID>S1</SONGID>") && Holds(Bodies(6307)[0], "O-1"));
    EXPECT_EQ(SendToLobby(protocol::COPYDATA_CHARGE_RECORDING, L"R1,recording,ORD-9"), TRUE);
    ASSERT_TRUE(WaitForRequest(6307, 2));
    EXPECT_TRUE(Holds(Bodies(6307)[1], "<SONGID>R1</SONGID>") && Holds(Bodies(6307)[1], "ORD-9"));
    // The recording's result goes back to the player: charged, with its order.
    ASSERT_TRUE(WaitForPlayerLine("got 7 "));
    lines = PlayerLog();
    const PlayerLine& result = lines[std::size_t(FindLine(lines, protocol::COPYDATA_CHARGE_RESULT))];
    ASSERT_EQ(result.bytes.size(), 32u);
    protocol::ChargeResultRecord charge{};
    std::memcpy(&charge, result.bytes.data(), sizeof charge);
    EXPECT_EQ(charge.code, 0);
    EXPECT_EQ(protocol::GetTextField(charge.order, 14), L"ORD-9");

    // Order numbers that never come give the song up: the next number pays for the next
    // song, not for the song given up.
    m_main.Script(6320, ScriptedAnswer::Compressed(Rows("<ORDERNO>O-2</ORDERNO>")));
    for (int failure = 0; failure < 4; ++failure) m_main.ScriptOnce(6320, ScriptedAnswer::Packet(-20));
    EXPECT_EQ(SendToLobby(protocol::COPYDATA_CHARGE_SONG, L"GONE,song given up"), TRUE);
    EXPECT_EQ(SendToLobby(protocol::COPYDATA_CHARGE_SONG, L"NEXT,next song"), TRUE);
    ASSERT_TRUE(WaitForRequest(6307, 3));
    kvwin::test::PumpFor(500);
    const std::vector<std::string> charges = Bodies(6307);
    ASSERT_EQ(charges.size(), 3u) << testing::PrintToString(charges);
    EXPECT_TRUE(Holds(charges[2], "<SONGID>NEXT</SONGID>") && Holds(charges[2], "O-2")) << charges[2];

    // The player's rights on request, and the quit question answered with OK in its place.
    EXPECT_EQ(SendToLobby(protocol::COPYDATA_STATE_FLAGS), TRUE);
    ASSERT_TRUE(WaitForPlayerLine("got 9221 01000000000000000100000000000000"));
    kvwin::test::RecordingWnd question;
    ASSERT_TRUE(question.CreateEx(0, L"#32770", protocol::kPlayerQuitBoxTitle, WS_POPUP, 0, 0, 100, 50, nullptr));
    question.LogOnly({WM_COMMAND});
    question.Log().clear();
    const std::size_t delivered = PlayerLog().size();
    EXPECT_EQ(SendToLobby(protocol::COPYDATA_PLAYER_READY), TRUE);
    ASSERT_TRUE(kvwin::test::PumpUntil([&] { return !question.Log().empty(); }));
    EXPECT_EQ(question.Log()[0].wParam, WPARAM(IDOK));
    EXPECT_EQ(PlayerLog().size(), delivered);   // the question took the message
    question.DestroyWindow();

    // A lost room link tells the player, which answers and ends; the lobby logs off.
    m_node.DropConnections(true);
    ASSERT_TRUE(WaitForPlayerLine("got 6 "));
    ASSERT_TRUE(WaitForPlayerLine("close"));

    // The updater's close request ends the lobby.
    ASSERT_TRUE(kvwin::test::PumpUntil([] { return LobbyWindow() != nullptr; }));
    EXPECT_EQ(SendToLobby(protocol::COPYDATA_CLOSE_ALL), TRUE);
    ASSERT_TRUE(lobby->Ended(20000));
    EXPECT_EQ(lobby->ExitCode(), 0);
}

TEST_F(LobbyProgramTest, ASecondLobbyRaisesTheFirstAndEndsAndTheUpdatersRequestEndsThePlayerAndTheLobby) {
    ScriptMemberSession();
    auto first = StartLobby();
    ASSERT_TRUE(kvwin::test::PumpUntil([] { return LobbyWindow() != nullptr; }, 20000));
    auto second = StartLobby();
    ASSERT_TRUE(second->Ended(20000));
    EXPECT_EQ(second->ExitCode(), 0);
    EXPECT_TRUE(first->Running());

    // A window of the player's title, which the lobby closes as it ends.
    kvwin::test::RecordingWnd player;
    ASSERT_TRUE(player.CreateEx(0, L"#32770", protocol::kPlayerWindowTitle, WS_POPUP, 0, 0, 100, 50, nullptr));
    player.LogOnly({WM_CLOSE});
    player.Log().clear();
    EXPECT_EQ(SendToLobby(protocol::COPYDATA_CLOSE_ALL), TRUE);
    ASSERT_TRUE(kvwin::test::PumpUntil([&] { return !player.Log().empty(); }));
    ASSERT_TRUE(first->Ended(20000));
    EXPECT_EQ(first->ExitCode(), 0);
    player.DestroyWindow();
}

}  // namespace
