// Runs the ffmpeg programs: ffprobe, the oracle for written files, and ffmpeg, which
// makes clips that no code of ours wrote.
#pragma once

#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "karvo/testing/run_process.h"

namespace media_test {

// What the program wrote to its standard output, when it exited with 0 within the time;
// a program still running then is killed. Its standard error goes nowhere.
inline std::optional<std::string> RunTool(const std::vector<std::string>& args,
                                          std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
    std::optional<karvo::testing::ProcessResult> result = karvo::testing::RunProcess(args, timeout);
    if (!result || result->exitCode != 0) return std::nullopt;
    return std::move(result->output);
}

// ffprobe's entries for the first stream of kind ("v" or "a") and the container, with
// frames counted; empty when ffprobe failed.
inline std::map<std::string, std::string> Probe(const std::string& path, const char* kind) {
    const std::optional<std::string> text =
        RunTool({"ffprobe", "-v", "error", "-count_frames", "-select_streams", std::string(kind) + ":0", "-show_entries",
                 "stream=codec_name,width,height,nb_read_frames,start_time,sample_rate,channels", "-show_entries",
                 "format=duration", "-of", "default=noprint_wrappers=1", path});
    std::map<std::string, std::string> entries;
    if (!text) return entries;
    std::istringstream lines(*text);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t equals = line.find('=');
        if (equals != std::string::npos) entries[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return entries;
}

// An entry of Probe's in seconds; -1000 when it is missing or not a number.
inline double Seconds(const std::map<std::string, std::string>& probe, const char* key) {
    const auto found = probe.find(key);
    char* end = nullptr;
    const double value = found == probe.end() ? 0 : std::strtod(found->second.c_str(), &end);
    return end && end != found->second.c_str() ? value : -1000;
}

}  // namespace media_test
