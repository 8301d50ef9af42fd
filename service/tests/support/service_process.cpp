/*
 * Runs the service program as a child process and gathers what it prints. Start() spawns it with
 * stdout and stderr on one pipe, a reader thread appends that pipe to m_output under m_lock, and
 * Start() polls the text for the ready line. End() signals the child, reaps it and joins the
 * reader, after which the same object can be started again on the same folders.
 */
#include "support/service_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

extern char** environ;

namespace service_testing {

ServiceProcess::ServiceProcess(std::filesystem::path data, std::filesystem::path programFolder,
                               std::vector<std::string> extra)
    : m_data(std::move(data)), m_programFolder(std::move(programFolder)), m_extra(std::move(extra)) {}

ServiceProcess::~ServiceProcess() {
    if (m_pid > 0) End(SIGKILL);
    if (m_reader.joinable()) m_reader.join();
}

bool ServiceProcess::Start(int timeoutMs) {
    if (m_reader.joinable()) m_reader.join();
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Without this, the ready line of an earlier run would satisfy the wait below at once.
        m_output.clear();
    }
    int fds[2];
    // Close-on-exec keeps the pipe's own descriptors out of the child; the copies dup2 puts on
    // stdout and stderr lack the flag and survive.
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    std::vector<std::string> argv = {KARVO_LOCAL_SERVICE, "--data", m_data.string(), "--program-folder",
                                     m_programFolder.string(), "--songs", KARVO_DEMO_SONGS_DIR};
    argv.insert(argv.end(), m_extra.begin(), m_extra.end());
    std::vector<char*> args;
    for (std::string& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const int rc = posix_spawn(&m_pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent kept a write end open, the reader would get no end of file when the child
    // exits.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        m_pid = -1;
        return false;
    }
    m_reader = std::thread([this, fd = fds[0]] { ReadOutput(fd); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (Output().find("ready\n") != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // After a time-out the child is still running; End() or the destructor stops it.
    return false;
}

void ServiceProcess::ReadOutput(int fd) {
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) break;
        std::lock_guard<std::mutex> guard(m_lock);
        m_output.append(buffer, static_cast<size_t>(got));
    }
    close(fd);
}

int ServiceProcess::End(int signal) {
    if (m_pid <= 0) return -1;
    kill(m_pid, signal);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // With WNOHANG waitpid returns 0 while the child runs, so one that ignores the signal is
    // killed after 10 s instead of blocking the test.
    while (waitpid(m_pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    m_pid = -1;
    // Once the reader is joined, Output() holds everything it read from this run.
    if (m_reader.joinable()) m_reader.join();
    return status;
}

std::string ServiceProcess::Output() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_output;
}

}  // namespace service_testing
