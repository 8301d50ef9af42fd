// Runs a program (no shell) and collects its standard output, within a time-out.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace karvo::audio::testing {

struct ProcessResult {
    int exitCode = -1;    // -1 when it was killed or did not end normally
    std::string output;   // standard output
};

// Empty when the program cannot be started; a program still running at the time-out is
// killed (by its process id) and reported with exit code -1.
std::optional<ProcessResult> RunProcess(const std::vector<std::string>& argv,
                                        std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace karvo::audio::testing
