// A program a test runs: started with the test's environment and a few more variables,
// waited for with a time-out, and killed when the test ends without it.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace karvo::testing {

class ChildProcess {
public:
    // Runs program with these arguments (after its own path) and the extra NAME=value
    // pairs added to the test's environment (replacing a variable of the same name).
    explicit ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments = {},
                          const std::vector<std::string>& environment = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }
    // True when it ended within timeoutMs; it is reaped then.
    bool Ended(int timeoutMs);
    bool Running() { return !Ended(0); }
    // The exit code once it ended; -1 when a signal ended it or it runs still.
    int ExitCode() const;
    // True once the process runs its program under this name (and no longer the test's code).
    bool Runs(const std::string& name) const;
    // Ends it at once, as a crash would.
    void Kill();

private:
    pid_t m_pid = -1;
    bool m_reaped = false;
    int m_status = 0;
};

}  // namespace karvo::testing
