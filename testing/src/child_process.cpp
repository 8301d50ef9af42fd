#include "karvo/testing/child_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <thread>

extern char** environ;

namespace karvo::testing {

ChildProcess::ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment) {
    std::vector<std::string> argumentTexts{program.string()};
    argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
    std::vector<std::string> variables(environment);
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const char* equals = std::strchr(*entry, '=');
        size_t nameLength = equals ? static_cast<size_t>(equals - *entry) : std::strlen(*entry);
        bool replaced = false;
        for (const std::string& extra : environment)
            replaced = replaced || extra.compare(0, nameLength + 1, std::string(*entry, nameLength) + "=") == 0;
        if (!replaced) variables.emplace_back(*entry);
    }
    std::vector<char*> argv, envp;
    for (std::string& text : argumentTexts) argv.push_back(text.data());
    argv.push_back(nullptr);
    for (std::string& text : variables) envp.push_back(text.data());
    envp.push_back(nullptr);
    if (::posix_spawn(&m_pid, argumentTexts[0].c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) m_pid = -1;
}

ChildProcess::~ChildProcess() { Kill(); }

bool ChildProcess::Ended(int timeoutMs) {
    if (m_pid <= 0) return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!m_reaped && !(m_reaped = ::waitpid(m_pid, &m_status, WNOHANG) == m_pid)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

int ChildProcess::ExitCode() const { return m_reaped && WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1; }

bool ChildProcess::Runs(const std::string& name) const {
    std::error_code error;
    auto target = std::filesystem::read_symlink("/proc/" + std::to_string(m_pid) + "/exe", error);
    return !error && target.filename() == name;
}

void ChildProcess::Kill() {
    if (m_pid <= 0 || m_reaped) return;
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, &m_status, 0);
    m_reaped = true;
}

}  // namespace karvo::testing
