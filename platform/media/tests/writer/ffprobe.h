// Runs ffprobe on a file and reads its key=value lines: the oracle for written files.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace media_test {

// ffprobe's entries for the first stream of kind ("v" or "a") and the container, with
// frames counted; empty when ffprobe failed.
inline std::map<std::string, std::string> Probe(const std::string& path, const char* kind) {
    std::string select = std::string(kind) + ":0";
    std::vector<std::string> args = {"ffprobe", "-v", "error", "-count_frames", "-select_streams", select,
                                     "-show_entries", "stream=codec_name,width,height,nb_read_frames,start_time,sample_rate,channels",
                                     "-show_entries", "format=duration", "-of", "default=noprint_wrappers=1", path};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "ffprobe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buffer[4096];
    ssize_t got;
    while (rc == 0 && (got = read(out[0], buffer, sizeof(buffer))) > 0) text.append(buffer, static_cast<size_t>(got));
    close(out[0]);
    int status = 0;
    if (rc != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    std::map<std::string, std::string> entries;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        size_t equals = line.find('=');
        if (equals != std::string::npos) entries[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return entries;
}

}  // namespace media_test
