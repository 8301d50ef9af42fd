// Finding client processes through /proc and ending them through a process descriptor, so a
// process id reused in between is never hit.
#include "core/client_processes.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string_view>
#include <system_error>

// This C library's header declares the process descriptor calls without C linkage.
extern "C" {
#include <sys/pidfd.h>
}

namespace updater {
namespace {

// The kernel marks the link of an executable whose file was replaced or removed.
constexpr std::string_view kDeletedMark = " (deleted)";

bool IsProcessId(const std::string& name) {
    if (name.empty()) return false;
    for (char c : name)
        if (c < '0' || c > '9') return false;
    return true;
}

// Whether the process (of this user) runs the program: the same file, or the file that
// stood at its path when the process started and has been replaced or removed since.
bool RunsProgram(const std::filesystem::path& processFolder, const struct stat& program,
                 const std::string& programPath) {
    struct stat info {};
    if (::stat(processFolder.c_str(), &info) != 0 || info.st_uid != ::geteuid()) return false;
    const std::filesystem::path exe = processFolder / "exe";
    struct stat running {};
    if (::stat(exe.c_str(), &running) == 0 && running.st_dev == program.st_dev && running.st_ino == program.st_ino)
        return true;
    std::error_code error;
    std::string target = std::filesystem::read_symlink(exe, error).string();
    return !error && target.size() > kDeletedMark.size() && target.ends_with(kDeletedMark) &&
           target.substr(0, target.size() - kDeletedMark.size()) == programPath;
}

}  // namespace

int KillClientProcesses(const std::filesystem::path& program) {
    if (program.empty()) return 0;
    // The kernel names executables by their full path without links.
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(program, error);
    if (error) return 0;
    struct stat file {};
    if (::stat(canonical.c_str(), &file) != 0) file = {};   // only a replaced or removed one can still run
    int ended = 0;
    for (std::filesystem::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        if (!IsProcessId(name)) continue;
        pid_t pid = static_cast<pid_t>(std::stol(name));
        if (pid == ::getpid()) continue;
        // Held from before the check, so the signal reaches the process that was checked or none.
        int process = ::pidfd_open(pid, 0);
        if (process < 0) continue;
        if (RunsProgram(it->path(), file, canonical.string()) && ::pidfd_send_signal(process, SIGKILL, nullptr, 0) == 0)
            ++ended;
        ::close(process);
    }
    return ended;
}

}  // namespace updater
