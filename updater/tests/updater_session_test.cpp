#include "core/updater_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "core/install_session.h"
#include "core/updater_messages.h"
#include "support/updater_fixture.h"

namespace {

using namespace testing_support;
using Clock = std::chrono::steady_clock;

// Adds a configured client, a list of client window titles and a trusted key to the empty updater
// folder. Set-up programs are signed in m_staging, so making one leaves no trace in the folder
// under test.
class UpdaterSessionTest : public UpdaterFolderTest {
protected:
    void SetUp() override {
        WriteConfig("karvoclient");
        // The client is an unsigned script: the signature check applies to set-up programs, and
        // tests recognise the restart by the client's path in started.txt.
        WriteScript(m_temp.Path() / "karvoclient");
        WriteFile("ini/clientnamelist.ini", "Karvona 2012\r\nKarvona Player\r\n");
        // The public key must be in place before a session starts, or no signed program would be
        // accepted.
        m_signer = TrustNewSigner();
    }

    // A signed set-up program's bytes, made outside the updater folder; it reports itself
    // by its place in the updater folder.
    std::string SignedProgram(const std::string& relative) const {
        // Just the file name is used in staging, so equal names from different folders overwrite
        // each other; the bytes are read back at once, so this does no harm.
        std::filesystem::path file = m_staging.Path() / std::filesystem::path(relative).filename();
        m_signer.WriteSignedScript(file, m_temp.File(relative));
        return FileText(file);
    }

    // The lines of started.txt, sorted: the programs that ran. They run side by side, so
    // the order of their lines says nothing; the desktop's starts give the order.
    std::vector<std::string> Started() const {
        std::vector<std::string> lines;
        std::string text = ReadFile("started.txt");
        // A line counts once its newline is there, so one still being written by another process
        // is passed over: "b\na\npa" gives "a" and "b".
        for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(text.substr(start, end - start));
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    std::vector<std::string> Files(std::vector<std::string> relatives) const {
        for (std::string& relative : relatives) relative = m_temp.File(relative);
        return relatives;
    }
    static std::vector<std::string> Sorted(std::vector<std::string> lines) {
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    static std::vector<std::string> Strings(const std::vector<std::filesystem::path>& paths) {
        // Relies on a path converting to its native string, which is std::string on POSIX systems.
        return std::vector<std::string>(paths.begin(), paths.end());
    }
    // Searches the raw text, so it can be polled before the file exists.
    bool ClientStarted() const { return ReadFile("started.txt").find(m_temp.File("karvoclient")) != std::string::npos; }

    TempFolder m_staging;
    TestSigner m_signer;
};

TEST_F(UpdaterSessionTest, ASecondInstanceLeavesEverythingToTheFirst) {
    WriteFile("sys/started_by_first.exe", "x");
    WriteFile("delete.list", m_temp.File("sys/started_by_first.exe") + "\r\n");
    SessionHarness harness(m_paths);
    // Has to be set before Start, which asks the desktop whether this is the first instance.
    harness.desktop.firstInstance = false;
    EXPECT_FALSE(harness.session->Start());
    // Shutdown after a refused Start must not work off the first instance's delete list either.
    harness.session->Shutdown();
    EXPECT_TRUE(Exists("sys/started_by_first.exe"));
    EXPECT_TRUE(Exists("delete.list"));
    EXPECT_TRUE(m_server.Requests().empty());
}

TEST_F(UpdaterSessionTest, EndsWithoutShowingAnythingWhenEverythingIsCurrent) {
    // The part of the program's name before the underscore picks the ini file: player_setup.exe is
    // looked up in ini/player.ini. Installed 105 equals listed 105, so nothing is fetched.
    WriteFile("ini/player.ini", "[v]\r\nversion:105#\r\n");
    WriteFile("sys/old_setup.exe", "started by the last run");
    WriteFile("delete.list", m_temp.File("sys/old_setup.exe") + "\r\n");
    ServeListAndFiles("player_setup.exe,10,105,sys\r\n", {});
    SessionHarness harness(m_paths);
    ASSERT_TRUE(harness.session->Start());
    ASSERT_TRUE(harness.RunUntilClosed());
    harness.Finish();

    // The delete list was worked off before the folders were looked at, so nothing waited.
    EXPECT_FALSE(Exists("delete.list"));
    EXPECT_EQ(harness.view->restored.load(), 0);
    EXPECT_EQ(harness.view->promptsRun.load(), 0);
    EXPECT_TRUE(harness.desktop.CloseRequests().empty());
    // The set-up folders are removed when they hold no program, and both lists are gone once
    // worked through.
    for (const char* name : {"sys", "flash", "records", "resource", "update", "all.list", "update.list"}) EXPECT_FALSE(Exists(name));
}

TEST_F(UpdaterSessionTest, FetchesInstallsInFolderOrderAndRestartsTheClientAfterEightSeconds) {
    std::string sysProgram = SignedProgram("sys/player_setup.exe");
    std::string flashProgram = SignedProgram("flash/flash_pack.exe");
    WriteFile("flash/flash_pack.exe", flashProgram.substr(0, 100));   // a partial file from before
    // Version 3 with state 0 is a download begun but not finished. The listed version is also 3,
    // so the 100 bytes are kept and the download continues after them.
    WriteFile("version_check.list", "flash_pack.exe,3,0\r\n");
    WriteFile("ini/flash.ini", "version:2#");
    // Each line is name, size, version and folder. Flash is listed first on purpose: downloads
    // follow the list, while installation follows the folders.
    ServeListAndFiles("flash_pack.exe," + std::to_string(flashProgram.size()) + ",3,flash\r\nplayer_setup.exe," +
                          std::to_string(sysProgram.size()) + ",105,sys\r\n",
                      {{"player_setup.exe", sysProgram}, {"flash_pack.exe", flashProgram}});
    SessionHarness harness(m_paths);
    harness.desktop.windowTitles = {L"Karvona 2012"};
    ASSERT_TRUE(harness.session->Start());
    // The limit is longer than usual because this run waits out the real restart delay.
    ASSERT_TRUE(harness.RunUntilClosed(90000));
    // Taken before Finish, so that joining threads does not lengthen the measured delay.
    Clock::time_point closed = Clock::now();
    harness.Finish();

    // No ini for the player: a new component, so the clients were told and the window shown.
    EXPECT_EQ(harness.desktop.CloseRequests().front(), L"Karvona 2012");
    EXPECT_GE(harness.view->restored.load(), 1);
    // State 1 marks both versions as fetched; the player had no line before and is appended.
    EXPECT_EQ(ReadFile("version_check.list"), "flash_pack.exe,3,1\r\nplayer_setup.exe,105,1\r\n");
    // Request 0 fetched the list and request 1 the flash program, whose partial file held bytes 0
    // to 99, hence index 100.
    EXPECT_EQ(QueryValue(m_server.Requests().at(1).query, "index"), "100");
    // The count is cleared after the last download.
    EXPECT_EQ(harness.view->record.TextHistory(updater::kIdcFileCountText),
              (std::vector<std::wstring>{L"1 / 2", L"2 / 2", L""}));
    EXPECT_EQ(harness.view->record.TextHistory(updater::kIdcFileNameText).front(), L"正在下载 flash_pack.exe");
    std::string queueFile = ReadFile("uping.list");
    // Two downloads at 100 bytes a record make 200; the same byte of each record, at 96 and 100 +
    // 96, is 1 once both are fetched.
    ASSERT_EQ(queueFile.size(), 200u);
    EXPECT_EQ(queueFile[96], 1);
    EXPECT_EQ(queueFile[196], 1);

    // The prompt started the programs one by one, sys before flash.
    ASSERT_EQ(harness.promptView->installing.load(), 1);
    EXPECT_EQ(harness.promptView->record.Text(updater::kIdcPromptText), L"正在更新……");
    EXPECT_EQ(harness.promptView->record.Text(updater::kIdcUpdateLaterButton), L"退出更新");
    EXPECT_EQ(harness.promptView->record.TextHistory(updater::kIdcSetupCountText), (std::vector<std::wstring>{L"1/2", L"2/2"}));
    EXPECT_EQ(harness.promptView->record.TextHistory(updater::kIdcSetupNameText),
              (std::vector<std::wstring>{L"player_setup.exe", L"flash_pack.exe"}));
    // Programs are noted for deletion in the order they were started.
    EXPECT_EQ(ReadFile("delete.list"), m_temp.File("sys/player_setup.exe") + "\r\n" + m_temp.File("flash/flash_pack.exe") + "\r\n");

    // The client came back about eight seconds after the last program was started.
    ASSERT_TRUE(WaitFor([&] { return ClientStarted(); }));
    // The text "2/2" appears when the second program is started, so its time stands for the last
    // start.
    auto lastStart = harness.promptView->record.TimesOf(updater::kIdcSetupCountText, L"2/2").at(0);
    auto delay = std::chrono::duration_cast<std::chrono::milliseconds>(closed - lastStart).count();
    EXPECT_GE(delay, updater::kRestartDelayMs);
    // The upper bound is loose, since a slow machine may close the window late but never early.
    EXPECT_LT(delay, updater::kRestartDelayMs + 30000);
    // Two set-up programs and the client make three lines.
    ASSERT_TRUE(WaitFor([&] { return Started().size() == 3; }));
}

TEST_F(UpdaterSessionTest, ProgramsOfTheUpdateFolderComeLastAndTakeOverWithoutARestart) {
    WriteFile("update/next_updater.exe", SignedProgram("update/next_updater.exe"));
    WriteFile("sys/a_setup.exe", SignedProgram("sys/a_setup.exe"));
    // An empty list leaves nothing to fetch, so the programs already waiting in the folders lead
    // straight to the prompt.
    ServeListAndFiles("", {});
    // With no delay, a restart that should not happen would show up within the short wait below.
    SessionHarness harness(m_paths, RestartAtOnce());
    ASSERT_TRUE(harness.session->Start());
    ASSERT_TRUE(harness.RunUntilClosed());

    EXPECT_EQ(harness.promptView->record.Boxes(), (std::vector<std::pair<std::wstring, std::wstring>>{{L"    更新成功!", L"Success!"}}));
    EXPECT_TRUE(harness.promptView->record.Closed());
    ASSERT_TRUE(WaitFor([&] { return Started().size() == 2; }));
    // The desktop's record proves the order, which started.txt cannot, as the processes run side
    // by side.
    EXPECT_EQ(Strings(harness.desktop.Starts()), Files({"sys/a_setup.exe", "update/next_updater.exe"}));
    EXPECT_EQ(Started(), Sorted(Files({"sys/a_setup.exe", "update/next_updater.exe"})));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));   // a restart due at once would have come
    EXPECT_FALSE(ClientStarted());
    // Finish comes after the look at the client because it ends pending steps and could hide a
    // restart still due.
    harness.Finish();
    EXPECT_EQ(ReadFile("delete.list"),
              m_temp.File("sys/a_setup.exe") + "\r\n" + m_temp.File("update/next_updater.exe") + "\r\n");
}

TEST_F(UpdaterSessionTest, RunsOnlyTrustedProgramsButListsEveryStartedOneForDeletion) {
    std::filesystem::create_directories(m_temp.Path() / "sys");
    WriteScript(m_temp.Path() / "sys" / "unsigned.exe");
    std::string tampered = SignedProgram("flash/tampered.exe");
    // One changed byte keeps the length and the script's place, but the signature no longer fits.
    tampered[12] = 'X';
    WriteFile("flash/tampered.exe", tampered);
    WriteFile("resource/good.exe", SignedProgram("resource/good.exe"));
    // A file that is not a program is neither started nor put on the delete list.
    WriteFile("resource/readme.txt", "not a program");
    ServeListAndFiles("", {});
    SessionHarness harness(m_paths, RestartAtOnce());
    ASSERT_TRUE(harness.session->Start());
    ASSERT_TRUE(harness.RunUntilClosed());
    harness.Finish();

    ASSERT_TRUE(WaitFor([&] { return Started().size() == 2; }));
    // The client follows even though two of the three programs were turned down.
    EXPECT_EQ(Strings(harness.desktop.Starts()), Files({"resource/good.exe", "karvoclient"}));
    EXPECT_EQ(Started(), Sorted(Files({"resource/good.exe", "karvoclient"})));
    // All three are listed in folder order: sys, flash, resource. A refused program is thus
    // deleted too and cannot bring up the prompt at every start.
    EXPECT_EQ(ReadFile("delete.list"), m_temp.File("sys/unsigned.exe") + "\r\n" + m_temp.File("flash/tampered.exe") +
                                           "\r\n" + m_temp.File("resource/good.exe") + "\r\n");

    // At the next start the started programs go before anything else is looked at.
    SessionHarness next(m_paths);
    ASSERT_TRUE(next.session->Start());
    ASSERT_TRUE(next.RunUntilClosed());
    next.Finish();
    EXPECT_FALSE(Exists("delete.list"));
    EXPECT_EQ(next.view->promptsRun.load(), 0);
    // The readme was still in there: a folder without set-up programs is removed together with its
    // other files.
    EXPECT_FALSE(Exists("resource"));
}

TEST_F(UpdaterSessionTest, AProgramSwappedForAnotherAfterItsCheckNeverRuns) {
    WriteFile("sys/a_setup.exe", SignedProgram("sys/a_setup.exe"));
    ServeListAndFiles("", {});
    SessionHarness harness(m_paths, RestartAtOnce());
    // Between the check and the start, the program's name goes to an unsigned program.
    harness.desktop.beforeStart = [&](const std::filesystem::path& program) {
        // The client's restart passes through this hook as well and must not trigger a second
        // swap.
        if (program.filename() == "karvoclient") return;
        const std::filesystem::path swapped = m_staging.Path() / "swapped.exe";
        WriteScript(swapped, "swapped");
        // The replacement has to be executable; otherwise it would fail to run for the wrong
        // reason and the test would prove nothing.
        std::filesystem::permissions(swapped, std::filesystem::perms::owner_all);
        // The rename puts a different file under the checked name.
        std::filesystem::rename(swapped, m_temp.Path() / "sys" / "a_setup.exe");
    };
    ASSERT_TRUE(harness.session->Start());
    ASSERT_TRUE(harness.RunUntilClosed());
    harness.Finish();
    ASSERT_TRUE(WaitFor([&] { return Started().size() == 2; }));
    // The original's label appears and "swapped" does not, so what ran were the checked bytes and
    // not whatever the name led to at the start.
    EXPECT_EQ(Started(), Sorted(Files({"sys/a_setup.exe", "karvoclient"})));
}

TEST_F(UpdaterSessionTest, AFetchedProgramThatFailsItsCheckIsFetchedAgainAtTheNextStart) {
    std::string good = SignedProgram("sys/player_setup.exe");
    std::string changed = good;
    // The length stays equal to the listed size, so the download itself completes and it is the
    // signature that fails.
    changed[12] = 'X';
    const std::string list = "player_setup.exe," + std::to_string(good.size()) + ",105,sys\r\n";
    ServeListAndFiles(list, {{"player_setup.exe", changed}});
    {
        SessionHarness harness(m_paths, RestartAtOnce());
        harness.desktop.windowTitles = {L"Karvona 2012"};
        ASSERT_TRUE(harness.session->Start());
        ASSERT_TRUE(harness.RunUntilClosed());
        harness.Finish();
        // Waiting for the client, which is started last, means a wrongly accepted program would
        // have been started by now.
        ASSERT_TRUE(WaitFor([&] { return ClientStarted(); }));
        EXPECT_EQ(Started(), Files({"karvoclient"}));
    }
    // State 1 at version 105 would make the next comparison treat the program as fetched and skip
    // it for good.
    EXPECT_NE(ReadFile("version_check.list"), "player_setup.exe,105,1\r\n") << "recorded as done";

    // Clears the first run's lines, so that the count of two below belongs to the second run.
    std::filesystem::remove(m_temp.Path() / "started.txt");
    ServeListAndFiles(list, {{"player_setup.exe", good}});
    SessionHarness next(m_paths, RestartAtOnce());
    next.desktop.windowTitles = {L"Karvona 2012"};
    ASSERT_TRUE(next.session->Start());
    ASSERT_TRUE(next.RunUntilClosed());
    next.Finish();
    ASSERT_TRUE(WaitFor([&] { return Started().size() == 2; }));
    EXPECT_EQ(Started(), Sorted(Files({"sys/player_setup.exe", "karvoclient"})));
    EXPECT_EQ(ReadFile("version_check.list"), "player_setup.exe,105,1\r\n");
}

TEST_F(UpdaterSessionTest, AnsweringLaterKeepsTheProgramsForTheNextRun) {
    WriteFile("records/rec_setup.exe", SignedProgram("records/rec_setup.exe"));
    ServeListAndFiles("", {});
    SessionHarness harness(m_paths, RestartAtOnce());
    harness.answer = SessionHarness::Answer::UpdateLater;
    ASSERT_TRUE(harness.session->Start());
    ASSERT_TRUE(harness.RunUntilClosed());
    harness.Finish();
    EXPECT_EQ(harness.view->promptsRun.load(), 1);
    // Clients are asked to close before the prompt is answered, so this happens even when the
    // answer is later.
    EXPECT_EQ(harness.desktop.CloseRequests(), (std::vector<std::wstring>{L"Karvona 2012", L"Karvona Player"}));
    EXPECT_TRUE(Exists("records/rec_setup.exe"));
    EXPECT_FALSE(Exists("started.txt"));
    // No delete list is written, so the next start finds the program still there and can offer it
    // again.
    EXPECT_FALSE(Exists("delete.list"));
}

TEST_F(UpdaterSessionTest, SaysSoWhenTheProgramsAreGoneByTheTimeTheMemberAgrees) {
    WriteFile("sys/gone_setup.exe", SignedProgram("sys/gone_setup.exe"));
    ServeListAndFiles("", {});
    SessionHarness harness(m_paths, RestartAtOnce());
    // Runs while the prompt is up: the program was there when the folders were searched but is
    // gone when they are read for installing.
    harness.beforeAnswer = [&] { std::filesystem::remove(m_temp.Path() / "sys" / "gone_setup.exe"); };
    ASSERT_TRUE(harness.session->Start());
    ASSERT_TRUE(harness.RunUntilClosed());
    // The spacing of both texts differs from the message shown after a real installation, which
    // tells the two paths apart.
    EXPECT_EQ(harness.promptView->record.Boxes(),
              (std::vector<std::pair<std::wstring, std::wstring>>{{L"     更新成功!", L"       Success!        "}}));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));   // a restart due at once would have come
    EXPECT_FALSE(ClientStarted());
}

TEST_F(UpdaterSessionTest, AFailureEndsAHiddenUpdaterButLeavesAShownWindowToTheMember) {
    // The list cannot be fetched: hidden, so the updater ends.
    {
        // The body is a well-formed list, so it is the status 500 alone that makes the fetch fail.
        m_server.Serve([](const HttpRequestSeen&) { return HttpAnswer::Status(500, FramedList("a_b,1,1,sys\r\n")); });
        SessionHarness harness(m_paths);
        ASSERT_TRUE(harness.session->Start());
        EXPECT_TRUE(harness.RunUntilClosed());
        EXPECT_EQ(harness.view->restored.load(), 0);
    }
    // A download fails after the window was shown for an installation: it stays.
    ServeListAndFiles("new_setup.exe,100,1,sys\r\n", {});
    // The listed program has no ini file and no record, so it counts as a new installation and the
    // window is shown before the download, for which no file is served.
    SessionHarness harness(m_paths);
    ASSERT_TRUE(harness.session->Start());
    // Waits for the failure message to be handled, because the window staying open gives no event
    // to wait for.
    ASSERT_TRUE(harness.thread.PumpUntil(
        [&] {
            auto handled = harness.thread.Handled(harness.mainPort);
            return std::find(handled.begin(), handled.end(), updater::UM_UPDATE_FAILED) != handled.end();
        },
        30000));
    EXPECT_EQ(harness.view->restored.load(), 1);
    // Pumps a little longer, as a close posted by the failure would be handled in this time.
    EXPECT_FALSE(harness.thread.PumpUntil([&] { return harness.view->record.Closed(); }, 200));
    // The one unfinished download keeps its record in the queue file.
    EXPECT_EQ(ReadFile("uping.list").size(), updater::kDownloadRecordBytes);
    // State 2 stands for a new installation not yet fetched, so the next start takes it up again.
    EXPECT_EQ(ReadFile("version_check.list"), "new_setup.exe,1,2\r\n");
}

TEST_F(UpdaterSessionTest, AMissingConfigurationIsShownAndEndsTheUpdater) {
    std::filesystem::remove(m_paths.ConfigFile());
    SessionHarness harness(m_paths);
    // Start still succeeds: the missing file is reported through the window and then closes it.
    ASSERT_TRUE(harness.session->Start());
    ASSERT_TRUE(harness.RunUntilClosed());
    harness.Finish();
    ASSERT_EQ(harness.view->record.Boxes().size(), 1u);
    EXPECT_EQ(harness.view->record.Boxes()[0].first,
              L"配置文件丢失，升级失败!为了保证软件正常\n使用，请重新下载最新客户端程序");
    // The service's addresses come from the configuration, so without it no request can be made.
    EXPECT_TRUE(m_server.Requests().empty());
}

}  // namespace
