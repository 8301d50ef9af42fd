/*
 * Builds the launch parameter text from the command line. A sole argument equal to the stdin
 * marker switches to reading the given descriptor up to its end; otherwise the arguments are
 * joined with single blanks.
 */
#include "player/launch_params.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "karvo/copydata_protocol.h"

namespace player {

namespace {

std::string ReadUpToEnd(int fd, std::chrono::milliseconds wait) {
    // One deadline covers all the reads, so input trickling in cannot extend the wait. Only end of
    // input returns text: a timeout, an error or too much data gives an empty string and drops
    // what had arrived.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    std::string text;
    char chunk[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return {};
        pollfd ready{fd, POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) return {};
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return {};
        if (got == 0) return text;
        // The parameters are a few hundred bytes; anything past the cap is not theirs.
        if (text.size() + static_cast<std::size_t>(got) > karvo::copydata::kLaunchParamsCap) return {};
        text.append(chunk, static_cast<std::size_t>(got));
    }
}

}  // namespace

std::string ReadLaunchParams(const std::vector<std::string>& arguments, int inputFd, std::chrono::milliseconds wait) {
    if (arguments.size() == 1 && arguments.front() == karvo::copydata::kLaunchParamsStdinArgument)
        return ReadUpToEnd(inputFd, wait);
    std::string text;
    for (const std::string& argument : arguments) {
        if (!text.empty()) text += ' ';
        text += argument;
    }
    return text;
}

}  // namespace player
