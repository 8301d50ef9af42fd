/*
 * Spawns another program with its standard output on a pipe, and follows it until it ends. The
 * constructor keeps the pid and the pipe's read end; ReadLine takes lines from there through a
 * buffer that holds whatever arrived after the newline. Freeze and Wait both poll waitpid, and the
 * one that sees the end sets m_reaped and keeps the status, because a child can be reaped only
 * once and its pid may then belong to another process. Kill and Freeze check that flag before they
 * send a signal.
 */
#include "peer_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace kvwin::ipctest {

std::string PeerProgram() { return KVWIN_IPC_PEER_PATH; }

PeerProcess::PeerProcess(const std::vector<std::string>& args, const std::vector<std::string>& prefix) {
    std::vector<std::string> all = prefix;
    all.push_back(PeerProgram());
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of all, so all must not change between here and the
    // spawn.
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int pipeFds[2];
    // Close-on-exec keeps both pipe ends out of the child; the dup2 copy on its standard output
    // does not carry the flag.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    const int spawned = ::posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
    // Our own write end goes next: while it stayed open, read would never report the end of the
    // child's output.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    m_output = pipeFds[0];
    // With -1, Kill, Freeze and Wait do nothing, and the pipe reads as ended.
    if (spawned != 0) m_pid = -1;
}

PeerProcess::~PeerProcess() {
    if (m_pid > 0 && !m_reaped) {
        Kill();
        Wait();
    }
    if (m_output >= 0) ::close(m_output);
}

std::string PeerProcess::ReadLine(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const size_t end = m_buffered.find('\n');
        if (end != std::string::npos) {
            std::string line = m_buffered.substr(0, end);
            m_buffered.erase(0, end + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || m_output < 0) return {};
        pollfd wait{m_output, POLLIN, 0};
        if (::poll(&wait, 1, static_cast<int>(left.count())) <= 0) return {};
        char chunk[256];
        const ssize_t got = ::read(m_output, chunk, sizeof chunk);
        // An unfinished last line stays in m_buffered and is not returned.
        if (got <= 0) return {};
        m_buffered.append(chunk, static_cast<size_t>(got));
    }
}

void PeerProcess::Kill() {
    if (m_pid > 0 && !m_reaped) ::kill(m_pid, SIGKILL);
}

bool PeerProcess::Freeze(int timeoutMs) {
    if (m_pid <= 0 || m_reaped || ::kill(m_pid, SIGSTOP) != 0) return false;
    // The signal is only sent when kill returns: a request that comes before the process
    // has really stopped is still answered.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        const pid_t seen = ::waitpid(m_pid, &status, WUNTRACED | WNOHANG);
        if (seen == m_pid && WIFSTOPPED(status)) return true;
        // It ended before it stopped; this waitpid has reaped it, so the status is kept for a
        // later Wait.
        if (seen == m_pid) {
            m_reaped = true;
            m_status = status;
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

int PeerProcess::Wait(int timeoutMs) {
    if (m_pid <= 0) return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!m_reaped) {
        const pid_t done = ::waitpid(m_pid, &m_status, WNOHANG);
        if (done == m_pid) {
            m_reaped = true;
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1;
}

}  // namespace kvwin::ipctest
