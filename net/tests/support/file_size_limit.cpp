/*
 * Forks a child, lowers the file size limit there alone and runs the body in it, so the test
 * process keeps its own limits, and gets the body's result back as the child's exit status.
 */
#include "support/file_size_limit.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace testing_support {

int RunWithFileSizeLimit(size_t limitBytes, const std::function<int()>& body, int timeoutMs) {
    std::fflush(nullptr);   // what the parent buffered must not be written twice
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{static_cast<rlim_t>(limitBytes), static_cast<rlim_t>(limitBytes)};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(255);
        const int result = body();
        std::fflush(nullptr);
        ::_exit(result & 0xFF);   // no exit handlers: they belong to the parent
    }
    // A steady clock keeps the deadline right when the system time is changed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    for (;;) {
        const pid_t ended = ::waitpid(child, &status, WNOHANG);
        // A child ended by a signal has no exit status, so it gives -1 like a time-out.
        if (ended == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (ended < 0 || std::chrono::steady_clock::now() > deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return -1;
}

}  // namespace testing_support
