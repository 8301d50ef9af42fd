// The other process of the tests and benchmarks of messages between processes, its
// standard output read line by line.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace kvwin::ipctest {

class PeerProcess {
public:
    // Runs the test peer program with these arguments, after the prefix (a program that
    // runs it, such as setpriv) when one is given.
    explicit PeerProcess(const std::vector<std::string>& args, const std::vector<std::string>& prefix = {});
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    pid_t Pid() const { return m_pid; }
    // The next line, without its end; empty when none came within timeoutMs or it ended.
    std::string ReadLine(int timeoutMs = 10000);
    void Kill();
    // Stops the process (SIGSTOP) and waits until it has really stopped; false when it did
    // not within timeoutMs or had ended.
    bool Freeze(int timeoutMs = 5000);
    // The exit code; -1 when it did not end within timeoutMs or a signal ended it.
    int Wait(int timeoutMs = 10000);

private:
    pid_t m_pid = -1;
    int m_output = -1;
    std::string m_buffered;
    bool m_reaped = false;
    int m_status = 0;
};

std::string PeerProgram();

}  // namespace kvwin::ipctest
