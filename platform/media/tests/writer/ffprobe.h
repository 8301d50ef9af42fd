// Runs the ffmpeg programs: ffprobe, the oracle for written files, and ffmpeg, which
// makes clips that no code of ours wrote.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace media_test {

// What the program wrote to its standard output, when it exited with 0 within the time;
// a program still running then is killed. Its standard error goes nowhere.
inline std::optional<std::string> RunTool(std::vector<std::string> args,
                                          std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return std::nullopt;
    }
    std::string text;
    bool timedOut = false;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd ready{out[0], POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
        char buffer[4096];
        const ssize_t got = read(out[0], buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        text.append(buffer, static_cast<size_t>(got));
    }
    close(out[0]);
    if (timedOut) kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return text;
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
