// The real karvo-local-service program, started for a test with its own data and
// program folders: its output is collected, "ready" is awaited within a time-out, and it
// is ended by a signal of the test's choosing (SIGKILL stands for a crash).
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace service_testing {

class ServiceProcess {
public:
    ServiceProcess(std::filesystem::path data, std::filesystem::path programFolder, std::vector<std::string> extra = {});
    ~ServiceProcess();   // SIGKILL when still running
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    // Starts the program and waits up to timeoutMs for its "ready" line.
    bool Start(int timeoutMs = 20000);
    // Sends the signal and waits for the end; the exit status as waitpid gives it.
    int End(int signal);
    std::string Output();

private:
    void ReadOutput(int fd);

    const std::filesystem::path m_data;
    const std::filesystem::path m_programFolder;
    const std::vector<std::string> m_extra;
    pid_t m_pid = -1;
    std::thread m_reader;
    std::mutex m_lock;
    std::string m_output;   // guarded by m_lock
};

}  // namespace service_testing
