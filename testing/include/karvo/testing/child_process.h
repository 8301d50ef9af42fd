// A program a test runs beside itself: started with the test's environment and a few more
// variables, given its standard input, its standard output kept in a file, waited for
// with a time-out, and killed when the test ends without it.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace karvo::testing {

struct ChildOptions {
    std::vector<std::string> arguments;     // after the program's own path
    std::vector<std::string> environment;   // NAME=value, replacing a variable of the same name
    // Written to its standard input, which is closed afterwards; none: the test's own.
    std::optional<std::string> input;
    // Its standard output goes to this file (made anew) when set.
    std::filesystem::path outputFile;
};

class ChildProcess {
public:
    explicit ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments = {},
                          const std::vector<std::string>& environment = {});
    ChildProcess(const std::filesystem::path& program, const ChildOptions& options);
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
    void Start(const std::filesystem::path& program, const ChildOptions& options);

    pid_t m_pid = -1;
    bool m_reaped = false;
    int m_status = 0;
    std::thread m_writer;   // feeds the standard input
};

}  // namespace karvo::testing
