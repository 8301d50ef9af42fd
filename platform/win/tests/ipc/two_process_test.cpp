// Two real processes: copy-data sends and their results, sends from the other process
// served inside a send, a box of one process pressed by the other, a process killed
// during a send, the time-out of the close request, and a user who may not connect.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ipc/listener.h"
#include "ipc_test_codes.h"
#include "ipc_test_support.h"
#include "karvo/worker_thread.h"
#include "kvwin/cross_process.h"
#include "kvwin/queue.h"
#include "kvwin/styles.h"
#include "kvwin/window_api.h"
#include "support/kvwin_test_support.h"

namespace {

using namespace kvwin::ipctest;
using Clock = std::chrono::steady_clock;
using kvwin::test::PumpUntil;
using kvwin::test::RecordingWnd;

class TwoProcessTest : public PrivateRuntimeTest {
protected:
    // Starts the other process with its "Karvona 2012" window and finds that window.
    HWND StartLobby() {
        m_lobby = std::make_unique<PeerProcess>(std::vector<std::string>{"serve", "Karvona 2012"});
        EXPECT_EQ(m_lobby->ReadLine(), "ready");
        return ::FindWindow(L"#32770", L"Karvona 2012");
    }
    std::unique_ptr<PeerProcess> m_lobby;
};

LRESULT SendCopy(HWND to, ULONG_PTR code, const std::string& data) {
    COPYDATASTRUCT record{code, static_cast<DWORD>(data.size()), data.empty() ? nullptr : const_cast<char*>(data.data())};
    return ::SendMessage(to, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record));
}

TEST_F(TwoProcessTest, CopyDataSendReturnsTheOtherProcesssResult) {
    const HWND lobby = StartLobby();
    ASSERT_NE(lobby, nullptr);
    EXPECT_TRUE(::IsWindow(lobby));
    EXPECT_EQ(::FindWindow(L"#32770", L"Karvona 2012"), lobby) << "the same window gets the same proxy";
    for (const size_t size : {size_t{0}, size_t{64}, size_t{1} << 20}) {
        SCOPED_TRACE(size);
        std::string data(size, '\0');
        for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>(i * 7 + 3);
        EXPECT_EQ(SendCopy(lobby, kCodeEcho, data), EchoResult(reinterpret_cast<const unsigned char*>(data.data()), size));
    }
    // A record over the cap does not cross.
    EXPECT_EQ(SendCopy(lobby, kCodeEcho, std::string((size_t{1} << 20) + 1, 'x')), 0);
}

TEST_F(TwoProcessTest, SendsFromTheOtherProcessAreServedWhileOursWaits) {
    RecordingWnd player;
    std::vector<std::pair<ULONG_PTR, std::string>> received;
    player.SetHandler([&](UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
        if (message != WM_COPYDATA) return false;
        const auto* record = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        received.emplace_back(record->dwData, std::string(static_cast<const char*>(record->lpData), record->cbData));
        *result = 1;
        return true;
    });
    ASSERT_TRUE(player.CreateEx(0, L"#32770", L"Karvona Player", WS_POPUP, 0, 0, 100, 100, nullptr));
    const HWND lobby = StartLobby();
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(SendCopy(lobby, kCodePlayerReady, {}), 1);
    // Both arrived inside the send, in order.
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].first, kCodeStateRecord);
    ASSERT_EQ(received[0].second.size(), kStateRecordBytes);
    EXPECT_EQ(static_cast<unsigned char>(received[0].second[87]), 87);
    EXPECT_EQ(received[1].first, kCodeServerList);
    EXPECT_EQ(received[1].second, std::string("a\0,\0b\0,\0c\0\0\0", 12));
}

TEST_F(TwoProcessTest, ABoxOfTheOtherProcessIsFoundByItsCaptionAndPressed) {
    const HWND lobby = StartLobby();
    ASSERT_NE(lobby, nullptr);
    // Our sending thread waits for the box's answer while another thread presses it, as
    // the lobby's network thread and its UI thread do with the player's quit question.
    std::atomic<bool> pressed{false};
    karvo::WorkerThread presser;
    presser.Start([&] {
        for (int i = 0; i < 5000 && !pressed; ++i) {
            if (const HWND box = ::FindWindow(nullptr, kQuitBoxCaption)) {
                pressed = ::SendMessage(box, WM_COMMAND, IDOK, 0) == 0;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
    });
    EXPECT_EQ(SendCopy(lobby, kCodeShowQuitBox, {}), IDOK);
    presser.Join();
    EXPECT_TRUE(pressed.load());
    EXPECT_EQ(::FindWindow(nullptr, kQuitBoxCaption), nullptr);
}

TEST_F(TwoProcessTest, AProcessKilledDuringASendMakesItReturnZeroPromptly) {
    const HWND lobby = StartLobby();
    ASSERT_NE(lobby, nullptr);
    std::atomic<LRESULT> answer{-1};
    std::atomic<long long> returnedAt{0};
    karvo::WorkerThread sender;
    sender.Start([&] {
        answer = SendCopy(lobby, kCodeHang, {});
        returnedAt = Clock::now().time_since_epoch().count();
    });
    ASSERT_EQ(m_lobby->ReadLine(), "hanging");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto killedAt = Clock::now();
    m_lobby->Kill();
    ASSERT_TRUE(sender.WaitFor(5000));
    sender.Join();
    EXPECT_EQ(answer.load(), 0);
    EXPECT_LT(Clock::time_point(Clock::duration(returnedAt.load())) - killedAt, std::chrono::milliseconds(1000));
    m_lobby->Wait();
    // The gone process's socket goes with the next search, and its windows with it.
    EXPECT_FALSE(::IsWindow(lobby));
    EXPECT_EQ(::FindWindow(L"#32770", L"Karvona 2012"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(Folder() + "/w-" + std::to_string(m_lobby->Pid()) + ".sock"));
}

TEST_F(TwoProcessTest, TheCloseRequestGivesUpAfterItsTimeOutAndACloseEndsTheOtherProcess) {
    const HWND lobby = StartLobby();
    ASSERT_NE(lobby, nullptr);
    COPYDATASTRUCT hang{kCodeHang, 0, nullptr};
    DWORD_PTR result = 12345;
    const auto start = Clock::now();
    EXPECT_EQ(::SendMessageTimeout(lobby, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&hang), SMTO_NORMAL, 200, &result), 0);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(200));
    EXPECT_EQ(result, 12345u);
    m_lobby->Kill();
    m_lobby->Wait();

    // A posted close reaches a window that is free.
    const HWND second = StartLobby();
    ASSERT_NE(second, nullptr);
    COPYDATASTRUCT echo{kCodeEcho, 0, nullptr};
    EXPECT_NE(::SendMessageTimeout(second, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&echo), SMTO_NORMAL, 5000, &result), 0);
    EXPECT_EQ(result, 0u);
    EXPECT_FALSE(::PostMessage(second, WM_USER + 5, 0, 0)) << "only commands and closes are posted across";
    EXPECT_TRUE(::PostMessage(second, WM_CLOSE, 0, 0));
    EXPECT_EQ(m_lobby->Wait(), 0);
    EXPECT_FALSE(::IsWindow(second));
}

TEST_F(TwoProcessTest, StoppedProcessesHoldASearchNoLongerThanItsSecond) {
    std::vector<std::unique_ptr<PeerProcess>> stopped;
    for (int i = 0; i < 3; ++i) {
        stopped.push_back(std::make_unique<PeerProcess>(std::vector<std::string>{"serve", "Stopped " + std::to_string(i)}));
        ASSERT_EQ(stopped.back()->ReadLine(), "ready");
    }
    ASSERT_NE(StartLobby(), nullptr);
    for (const auto& process : stopped) ASSERT_TRUE(process->Freeze());

    // Asked at once, the stopped ones cost one second all told, not one each.
    auto start = Clock::now();
    EXPECT_NE(::FindWindow(L"#32770", L"Karvona 2012"), nullptr);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1500));
    // Having just failed to answer, they are waited for only briefly: no later search
    // spends the second that a peer not known to be slow is given.
    for (int i = 0; i < 5; ++i) {
        start = Clock::now();
        EXPECT_NE(::FindWindow(L"#32770", L"Karvona 2012"), nullptr);
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1000));
    }

    // Going on, they are found again.
    for (const auto& process : stopped) ASSERT_EQ(::kill(process->Pid(), SIGCONT), 0);
    EXPECT_TRUE(PumpUntil([] { return ::FindWindow(L"#32770", L"Stopped 2") != nullptr; }, 10000));
}

TEST_F(TwoProcessTest, AnotherUserCannotReachTheSocket) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the other process as user nobody";
    const std::vector<std::string> asNobody{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    // Through the private folder: not even reachable.
    PeerProcess probe({"probe", OwnSocket()}, asNobody);
    EXPECT_EQ(probe.ReadLine(), "refused Permission denied");
    EXPECT_EQ(probe.Wait(), 2);

    // A listener whose socket anybody may reach still talks to our user alone.
    char pattern[] = "/tmp/kvwin-open-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string open = pattern;
    ::chmod(open.c_str(), 0777);
    {
        auto listener = kvwin::ipc::Listener::Start(open + "/w-1.sock", 42);
        ASSERT_TRUE(listener);
        ::chmod((open + "/w-1.sock").c_str(), 0777);
        PeerProcess stranger({"probe", open + "/w-1.sock"}, asNobody);
        EXPECT_EQ(stranger.ReadLine(), "closed");
        EXPECT_EQ(stranger.Wait(), 1);
        PeerProcess ours({"probe", open + "/w-1.sock"});
        EXPECT_EQ(ours.ReadLine(), "replied");
    }
    std::filesystem::remove_all(open);
}

}  // namespace
