#include "core/client_processes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>

#include "core/delete_list.h"
#include "core/program_start.h"
#include "support/child_process.h"
#include "support/updater_fixture.h"

namespace {

using namespace testing_support;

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
    ASSERT_TRUE(WaitFor([&] { return upper.Execed() && longer.Execed() && prefixed.Execed(); }));

    EXPECT_EQ(updater::KillClientProcesses(client), 1);
    EXPECT_TRUE(upper.Ended(10000));
    EXPECT_TRUE(longer.Running());
    EXPECT_TRUE(prefixed.Running());
    EXPECT_EQ(updater::KillClientProcesses(""), 0);
}

TEST_F(ClientProcessTest, StartsAProgramDirectlyInTheUpdaterFolderAndTheDeleteListRemovesItLater) {
    // Every character here would mean something to a shell.
    const std::string name = "set up; touch hacked $(x) & `y`.exe";
    std::filesystem::create_directories(m_temp.Path() / "sys");
    WriteScript(m_temp.Path() / "sys" / name);
    std::filesystem::path program = m_temp.Path() / "sys" / name;

    ASSERT_TRUE(updater::StartProgram(program, m_temp.Path()));
    ASSERT_TRUE(WaitFor([&] { return ReadFile("started.txt") == program.string() + "\n"; }));
    EXPECT_FALSE(Exists("hacked"));
    EXPECT_FALSE(updater::StartProgram(m_temp.Path() / "sys" / "missing.exe", m_temp.Path()));
    WriteFile("not-a-program.exe", "just text");
    EXPECT_FALSE(updater::StartProgram(m_temp.Path() / "not-a-program.exe", m_temp.Path()));

    // A descriptor the updater left open does not reach the program.
    int open = ::open("/dev/null", O_RDONLY);   // no close-on-exec
    ASSERT_GE(open, 3);
    WriteFile("fds.exe", "#!/bin/sh\n[ -e /proc/$$/fd/" + std::to_string(open) + " ] && echo leaked > leak.txt\necho done > fds.txt\n");
    ASSERT_TRUE(updater::StartProgram(m_temp.Path() / "fds.exe", m_temp.Path()));
    ::close(open);
    ASSERT_TRUE(WaitFor([&] { return Exists("fds.txt"); }));
    EXPECT_FALSE(Exists("leak.txt"));

    WriteFile("other.exe", "x");
    updater::AddToDeleteList(m_paths, program);
    updater::AddToDeleteList(m_paths, m_temp.Path() / "other.exe");
    updater::AddToDeleteList(m_paths, m_temp.Path() / "sys");   // a folder is passed over
    EXPECT_EQ(ReadFile("delete.list"), program.string() + "\r\n" + m_temp.File("other.exe") + "\r\n" + m_temp.File("sys") + "\r\n");
    updater::ApplyDeleteList(m_paths);
    EXPECT_FALSE(Exists("sys/" + name));
    EXPECT_FALSE(Exists("other.exe"));
    EXPECT_TRUE(Exists("sys"));
    EXPECT_FALSE(Exists("delete.list"));
}

}  // namespace
