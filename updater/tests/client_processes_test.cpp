/*
 * Starts copies of sleep under chosen names to see which of them a kill by client name ends, and
 * writes a delete list to see what applying it removes. Both tests work in the fixture's temporary
 * folder. The first depends on its children having become their named programs before the kill;
 * the second adds paths first and applies the list afterwards, as two successive starts would.
 */
#include "core/client_processes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>

#include "core/delete_list.h"
#include "karvo/testing/child_process.h"
#include "support/updater_fixture.h"

namespace {

using namespace testing_support;
using karvo::testing::ChildProcess;

// A copy of sleep under another name, running for a minute.
class NamedProcess {
public:
    NamedProcess(const std::filesystem::path& folder, const std::string& name)
        : m_name(name), m_process(CopyOfSleep(folder / name), {"60"}) {}
    bool Ended(int timeoutMs) { return m_process.Ended(timeoutMs); }
    bool Running() { return m_process.Running(); }
    bool Execed() const { return m_process.Runs(m_name); }

private:
    static std::filesystem::path CopyOfSleep(const std::filesystem::path& program) {
        std::filesystem::copy_file("/bin/sleep", program);
        return program;
    }
    std::string m_name;
    ChildProcess m_process;
};

class ClientProcessTest : public UpdaterFolderTest {};

TEST_F(ClientProcessTest, EndsOnlyProcessesWhoseWholeNameIsTheClients) {
    // A name of this test's own: tests running beside it end their clients by name too.
    const std::string client = "kvclient" + std::to_string(::getpid());
    std::string upperName = client;
    for (char& c : upperName) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    NamedProcess upper(m_temp.Path(), upperName);
    NamedProcess longer(m_temp.Path(), client + "2");
    NamedProcess prefixed(m_temp.Path(), "my" + client);
    // A child that has not yet become its copied program could be missed by a search for its name,
    // so the kill waits for all three.
    ASSERT_TRUE(WaitFor([&] { return upper.Execed() && longer.Execed() && prefixed.Execed(); }));

    // The one process counted is the upper-case copy: case is ignored, but a name with "2" behind
    // it or "my" before it is no match.
    EXPECT_EQ(updater::KillClientProcesses(client), 1);
    EXPECT_TRUE(upper.Ended(10000));
    EXPECT_TRUE(longer.Running());
    EXPECT_TRUE(prefixed.Running());
    // An empty name matches no process, rather than each one.
    EXPECT_EQ(updater::KillClientProcesses(""), 0);
}

TEST_F(ClientProcessTest, TheDeleteListRemovesTheStartedProgramsAtTheNextStart) {
    // Every character here would mean something to a shell.
    const std::filesystem::path program = m_temp.Path() / "sys" / "set up; touch hacked $(x) & `y`.exe";
    WriteFile("sys/" + program.filename().string(), "started");
    WriteFile("other.exe", "x");
    updater::AddToDeleteList(m_paths, program);
    updater::AddToDeleteList(m_paths, m_temp.Path() / "other.exe");
    updater::AddToDeleteList(m_paths, m_temp.Path() / "sys");   // a folder is passed over
    // The folder is written to the list like the files; it is passed over when the list is
    // applied, not when it is added to.
    EXPECT_EQ(ReadFile("delete.list"), program.string() + "\r\n" + m_temp.File("other.exe") + "\r\n" + m_temp.File("sys") + "\r\n");
    updater::ApplyDeleteList(m_paths);
    EXPECT_FALSE(std::filesystem::exists(program));
    EXPECT_FALSE(Exists("other.exe"));
    // Its one file is gone by now, so a plain remove would have succeeded on the empty folder.
    EXPECT_TRUE(Exists("sys"));
    EXPECT_FALSE(Exists("delete.list"));
}

}  // namespace
