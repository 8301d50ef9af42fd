// The Updater program itself, run as the lobby runs it, in an updater folder of its own:
// one instance at a time, the close request to the client windows of another process, and
// the prompt and boxes of a whole installation answered from outside, as a member would.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include <kvwin/control_codes.h>
#include <kvwin/cross_process.h>
#include <kvwin/messages.h>
#include <kvwin/queue.h>
#include <kvwin/styles.h>
#include <kvwin/window_api.h>

#include "karvo/testing/child_process.h"
#include "support/kvwin_test_support.h"
#include "support/updater_fixture.h"

namespace {

using namespace testing_support;
using karvo::testing::ChildProcess;

class UpdaterProgramTest : public UpdaterFolderTest {
protected:
    // The programs of these tests meet in a runtime folder of their own, so no other
    // program of this user finds their windows or holds their lock.
    static void SetUpTestSuite() {
        s_runtime = new TempFolder;
        std::filesystem::permissions(s_runtime->Path(), std::filesystem::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", s_runtime->Path().c_str(), 1);
        ASSERT_TRUE(kvwin::StartCrossProcessMessaging());
    }
    static void TearDownTestSuite() {
        kvwin::StopCrossProcessMessaging();
        delete s_runtime;
    }

    void SetUp() override {
        // The updater works in the folder of its executable.
        std::filesystem::copy_file(UPDATER_PROGRAM, m_temp.Path() / "Updater");
        WriteConfig(m_client);
    }

    // A client name of this test's own: tests running beside it end their clients by name.
    const std::string m_client = "lobby" + std::to_string(::getpid());

    std::unique_ptr<ChildProcess> StartUpdater() const {
        return std::make_unique<ChildProcess>(m_temp.Path() / "Updater");
    }

    static TempFolder* s_runtime;
};

TempFolder* UpdaterProgramTest::s_runtime = nullptr;

TEST_F(UpdaterProgramTest, ASecondUpdaterEndsAtOnceAndACrashedOneKeepsNoLaterOneOut) {
    std::atomic<bool> hang{true};
    m_server.Serve([&](const HttpRequestSeen&) {
        if (!hang) return HttpAnswer::Ok(FramedList(""));
        HttpAnswer silence;
        silence.action = HttpAnswer::Action::Hang;
        return silence;
    });
    // The first updater works off the last run's delete list beside its first request, so
    // the test's list is written only once that one is gone.
    WriteFile("sys/stale.exe", "old");
    WriteFile("delete.list", m_temp.File("sys/stale.exe") + "\r\n");
    std::unique_ptr<ChildProcess> first = StartUpdater();
    ASSERT_TRUE(m_server.WaitForRequests(1, 20000));
    ASSERT_TRUE(kvwin::test::PumpUntil([&] { return !Exists("delete.list"); }, 20000));
    EXPECT_FALSE(Exists("sys/stale.exe"));
    // A program the first one has just started, listed for deletion at the next start.
    WriteFile("sys/player_setup.exe", "running");
    WriteFile("delete.list", m_temp.File("sys/player_setup.exe") + "\r\n");

    std::unique_ptr<ChildProcess> second = StartUpdater();
    ASSERT_TRUE(second->Ended(20000));
    EXPECT_EQ(second->ExitCode(), 0);
    EXPECT_TRUE(Exists("sys/player_setup.exe"));
    EXPECT_TRUE(Exists("delete.list"));
    EXPECT_EQ(m_server.Requests().size(), 1u);
    EXPECT_TRUE(first->Running());

    first->Kill();
    hang = false;
    std::unique_ptr<ChildProcess> third = StartUpdater();
    ASSERT_TRUE(third->Ended(20000)) << "the crashed updater's lock kept the next one waiting";
    EXPECT_EQ(third->ExitCode(), 0);
    EXPECT_EQ(m_server.Requests().size(), 2u);
    EXPECT_FALSE(Exists("sys/player_setup.exe"));
    EXPECT_FALSE(Exists("delete.list"));
}

TEST_F(UpdaterProgramTest, TellsTheClientsToCloseAndInstallsWhatItFetchedWhenTheMemberAgrees) {
    // The two set-up programs, signed by a trusted publisher, as the update service has them.
    TestSigner signer = TrustNewSigner();
    TempFolder published;
    signer.WriteSignedScript(published.Path() / "player_setup.exe");
    signer.WriteSignedScript(published.Path() / "new_updater.exe");
    const std::string player = FileText(published.Path() / "player_setup.exe");
    const std::string updaterSetup = FileText(published.Path() / "new_updater.exe");
    ServeListAndFiles("player_setup.exe," + std::to_string(player.size()) + ",105,sys\r\n" +
                          "new_updater.exe," + std::to_string(updaterSetup.size()) + ",3,update\r\n",
                      {{"player_setup.exe", player}, {"new_updater.exe", updaterSetup}});
    WriteFile("ini/clientnamelist.ini", "Karvona 2012\r\nKarvona Player\r\n");

    // The lobby: its window, which hears the close request, and its running process.
    kvwin::test::RecordingWnd lobby;
    ASSERT_TRUE(lobby.CreateEx(0, L"#32770", L"Karvona 2012", WS_POPUP, 0, 0, 100, 100, nullptr));
    std::vector<std::pair<ULONG_PTR, DWORD>> closeRequests;
    lobby.SetHandler([&](UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
        if (message != WM_COPYDATA) return false;
        auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        closeRequests.emplace_back(data->dwData, data->cbData);
        *result = TRUE;
        return true;
    });
    std::filesystem::copy_file("/bin/sleep", m_temp.Path() / m_client);
    ChildProcess client(m_temp.Path() / m_client, {"60"});

    std::unique_ptr<ChildProcess> updater = StartUpdater();
    using kvwin::test::PumpUntil;
    // Each new component asks again until two windows have been counted: one window, two asks.
    ASSERT_TRUE(PumpUntil([&] { return closeRequests.size() == 2; }, 30000));
    for (const auto& request : closeRequests) EXPECT_EQ(request, (std::pair<ULONG_PTR, DWORD>{9, 0}));

    HWND prompt = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (prompt = ::FindWindow(nullptr, L"Karvona Player升级")) != nullptr; }, 30000));
    EXPECT_TRUE(client.Running());
    ASSERT_TRUE(::PostMessage(prompt, WM_COMMAND, MAKEWPARAM(1000, BN_CLICKED), 0));   // "马上更新(Y)"

    // The program of the update folder comes last, after its box.
    HWND box = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (box = ::FindWindow(nullptr, L"Success!")) != nullptr; }, 30000));
    EXPECT_TRUE(client.Ended(10000)) << "the running client was not ended";
    ASSERT_TRUE(::PostMessage(box, WM_COMMAND, IDOK, 0));

    ASSERT_TRUE(updater->Ended(30000));
    EXPECT_EQ(updater->ExitCode(), 0);
    ASSERT_TRUE(WaitFor([&] { return ReadFile("started.txt").find("new_updater.exe") != std::string::npos; }));
    const std::string started = ReadFile("started.txt");
    EXPECT_LT(started.find("sys/player_setup.exe"), started.find("update/new_updater.exe"));
    EXPECT_EQ(started.find(m_client), std::string::npos) << "the new updater takes over; no restart";
    EXPECT_EQ(ReadFile("delete.list"),
              m_temp.File("sys/player_setup.exe") + "\r\n" + m_temp.File("update/new_updater.exe") + "\r\n");
    EXPECT_EQ(closeRequests.size(), 2u);
}

}  // namespace
