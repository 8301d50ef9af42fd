// The player and the lobby as two processes: the messages between their windows, and the
// player's end when the lobby goes during its start.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "player_program_fixture.h"

namespace {

using namespace playertest;
using kvwin::test::PumpUntil;
namespace copydata = karvo::copydata;

using Clock = std::chrono::steady_clock;

constexpr const wchar_t* kFlashClass = L"FlashPlayerControl";

class LobbyLinkProgram : public PlayerProgram {
protected:
    // Sends a copy-data code to the player's window.
    static LRESULT SendToPlayer(ULONG_PTR code, std::string bytes = {}) {
        COPYDATASTRUCT data{code, static_cast<DWORD>(bytes.size()), bytes.empty() ? nullptr : bytes.data()};
        return ::SendMessage(PlayerWindow(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    }
    size_t Received(ULONG_PTR code) const {
        return static_cast<size_t>(std::count_if(m_received.begin(), m_received.end(),
                                                 [&](const auto& each) { return each.first == code; }));
    }
};

// The lobby answers the player's announcement from inside it, with the account record and
// the address list. The list is empty here, so the player says so: its box shows while the
// lobby is still inside the announcement.
TEST_F(LobbyLinkProgram, TheLobbysAnswersArriveInsideThePlayersAnnouncement) {
    std::atomic<bool> answering{false};
    std::atomic<bool> boxSeenInside{false};
    ASSERT_TRUE(m_lobby.CreateEx(0, copydata::kDialogClass, copydata::kLobbyWindowTitle, WS_POPUP, 0, 0, 100, 100, nullptr));
    m_lobby.SetHandler([&](UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
        if (message != WM_COPYDATA) return false;
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        m_received.emplace_back(data->dwData, data->cbData);
        *result = TRUE;
        if (data->dwData != copydata::COPYDATA_PLAYER_READY) return true;
        answering = true;
        // The box is pressed from another thread: this one waits inside the sends.
        std::thread presser([&] {
            const auto deadline = Clock::now() + std::chrono::milliseconds(kStartMs);
            while (Clock::now() < deadline) {
                if (HWND box = ::FindWindow(copydata::kDialogClass, kStartupBoxTitle)) {
                    boxSeenInside = answering.load();
                    ::PostMessage(box, WM_COMMAND, IDOK, 0);
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        copydata::AccountStateRecord account{};
        account.freeRecordingsLeft = 2;
        SendToPlayer(copydata::COPYDATA_STATE_RECORD, std::string(reinterpret_cast<const char*>(&account), sizeof(account)));
        SendToPlayer(copydata::COPYDATA_SERVER_LIST, copydata::EncodeText(L""));
        presser.join();
        answering = false;
        return true;
    });
    std::unique_ptr<ChildProcess> player = StartPlayer(FullSession());
    ASSERT_TRUE(PumpUntil([&] { return Received(copydata::COPYDATA_PLAYER_READY) == 1 && !answering; }, kStartMs)) << Output();
    EXPECT_TRUE(boxSeenInside);
    EXPECT_TRUE(player->Running());

    m_lobby.DestroyWindow();
    ASSERT_TRUE(EndedWithoutQuestion(*player));
    EXPECT_EQ(player->ExitCode(), 0);
}

// The lobby's network went: the player tells the member, answers once and quits, however
// often the lobby says it.
TEST_F(LobbyLinkProgram, ALostNetworkIsAnsweredOnceAndEndsThePlayer) {
    OpenLobby();
    std::unique_ptr<ChildProcess> player = StartPlayer(FullSession());
    ASSERT_TRUE(PumpUntil([&] { return PlayerWindow() != nullptr && Received(copydata::COPYDATA_PLAYER_READY) == 1; }, kStartMs))
        << Output();
    // As the lobby's network threads send it, twice, the second while the box is open.
    std::thread first([] { SendToPlayer(copydata::COPYDATA_NET_LOST); });
    ASSERT_TRUE(PumpUntil([] { return ::FindWindow(copydata::kDialogClass, kStartupBoxTitle) != nullptr; }, kStartMs));
    std::thread second([] { SendToPlayer(copydata::COPYDATA_NET_LOST); });
    kvwin::test::PumpFor(200);
    ::PostMessage(::FindWindow(copydata::kDialogClass, kStartupBoxTitle), WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(EndedWithoutQuestion(*player));
    first.join();
    second.join();
    EXPECT_EQ(player->ExitCode(), 0);
    kvwin::test::PumpFor(50);
    EXPECT_EQ(Received(copydata::COPYDATA_NET_LOST), 1u);
}

TEST_F(LobbyLinkProgram, TheLobbysQuitEndsThePlayerWithoutAQuestion) {
    OpenLobby();
    std::unique_ptr<ChildProcess> player = StartPlayer(FullSession());
    ASSERT_TRUE(PumpUntil([&] { return PlayerWindow() != nullptr && Received(copydata::COPYDATA_PLAYER_READY) == 1; }, kStartMs))
        << Output();
    SendToPlayer(copydata::COPYDATA_QUIT, copydata::EncodeText(copydata::kQuitPlayerText));
    ASSERT_TRUE(EndedWithoutQuestion(*player));
    EXPECT_EQ(player->ExitCode(), 0);
}

// The lobby's process ends while the player starts: the splash's watch ends the player.
// Here the start waits on its box for a missing parameter, which nobody answers: without
// the watch the player would wait with it.
TEST_F(LobbyLinkProgram, ALobbyKilledDuringTheStartEndsThePlayer) {
    ChildOptions options;
    options.arguments = {"--seconds", "60"};
    options.environment = {"QT_QPA_PLATFORM=offscreen"};
    ChildProcess lobby(PLAYER_LOBBY_STAND_IN, options);
    ASSERT_TRUE(PumpUntil([] { return ::FindWindow(copydata::kDialogClass, copydata::kLobbyWindowTitle) != nullptr; },
                          kStartMs));
    Params params = FullSession();
    std::erase_if(params, [](const auto& param) { return param.first == "DeviceVideo"; });
    std::unique_ptr<ChildProcess> player = StartPlayer(params);
    // The splash's movie window: the splash runs and has seen the lobby.
    ASSERT_TRUE(PumpUntil([] { return ::FindWindow(kFlashClass, nullptr) != nullptr && StartupBox() != nullptr; }, kStartMs))
        << Output();
    const auto killed = std::chrono::steady_clock::now();
    lobby.Kill();
    ASSERT_TRUE(player->Ended(kStartMs)) << "the player waited for its box";
    // Told, not judged: the time depends on the machine.
    const auto endedMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - killed).count();
    RecordProperty("player_ended_after_ms", static_cast<int>(endedMs));
    std::printf("the player ended %lld ms after the lobby was killed\n", static_cast<long long>(endedMs));
    EXPECT_EQ(player->ExitCode(), 0);
    EXPECT_EQ(PlayerWindow(), nullptr);
}

}  // namespace
