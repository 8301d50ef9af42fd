// Where the player's launch parameters come from: the arguments after the program's name,
// or standard input, where the lobby writes them so that the member's key is not in the
// command line every local user can read.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace player {

// How long the lobby may take to write the parameters and close its end.
inline constexpr std::chrono::milliseconds kLaunchParamsWait{2000};

// The text (UTF-8 as given): with the only argument "--launch-params-stdin", what comes
// from inputFd up to its end (empty when more than the cap comes, or the end does not
// come within the wait); otherwise the arguments joined by blanks.
std::string ReadLaunchParams(const std::vector<std::string>& arguments, int inputFd,
                             std::chrono::milliseconds wait = kLaunchParamsWait);

}  // namespace player
