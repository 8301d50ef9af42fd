// Starting programs: a double fork, so the started program is nobody's zombie and outlives
// the updater, with a close-on-exec pipe that reports a failed exec.
#include "core/program_start.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace updater {

bool StartProgram(const std::filesystem::path& program, const std::filesystem::path& workFolder) {
    struct stat info {};
    if (::lstat(program.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if ((info.st_mode & S_IXUSR) == 0 && ::chmod(program.c_str(), (info.st_mode & 07777) | S_IXUSR) != 0) return false;

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return false;
    std::string path = program.string();
    std::string folder = workFolder.string();
    char* argv[] = {path.data(), nullptr};

    pid_t child = ::fork();
    if (child < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    if (child == 0) {
        // Only async-signal-safe calls from here on.
        ::close(report[0]);
        if (::setsid() < 0 || ::chdir(folder.c_str()) != 0) {
            int failure = errno;
            (void)!::write(report[1], &failure, sizeof failure);
            ::_exit(127);
        }
        pid_t grandchild = ::fork();
        if (grandchild != 0) ::_exit(grandchild < 0 ? 127 : 0);
        // The program gets no descriptor of ours but the standard three (the report pipe
        // closes on exec), and the signal state a program expects at its start.
        if (report[1] > 3) ::close_range(3, static_cast<unsigned>(report[1]) - 1, 0);
        ::close_range(static_cast<unsigned>(report[1]) + 1, ~0u, 0);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        ::sigaction(SIGPIPE, &standard, nullptr);
        ::execve(path.c_str(), argv, environ);
        int failure = errno;
        (void)!::write(report[1], &failure, sizeof failure);
        ::_exit(127);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int failure = 0;
    ssize_t got;
    while ((got = ::read(report[0], &failure, sizeof failure)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && got == 0;
}

}  // namespace updater
