// Finding client processes through /proc and ending them through a process descriptor, so a
// process id reused in between is never hit.
#include "core/client_processes.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string_view>
#include <system_error>

#include "core/file_names.h"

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

// The executable's file name of a process of this user; empty for others' processes.
std::string OwnExecutableName(const std::filesystem::path& processFolder) {
    struct stat info {};
    if (::stat(processFolder.c_str(), &info) != 0 || info.st_uid != ::geteuid()) return {};
    std::error_code error;
    std::string target = std::filesystem::read_symlink(processFolder / "exe", error).string();
    if (error) return {};
    if (target.size() > kDeletedMark.size() && target.ends_with(kDeletedMark))
        target.resize(target.size() - kDeletedMark.size());
    return std::filesystem::path(target).filename().string();
}

}  // namespace

int KillClientProcesses(const std::string& lowerName) {
    if (lowerName.empty()) return 0;
    int ended = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        if (!IsProcessId(name)) continue;
        pid_t pid = static_cast<pid_t>(std::stol(name));
        if (pid == ::getpid()) continue;
        // Held from before the check, so the signal reaches the process that was checked or none.
        int process = ::pidfd_open(pid, 0);
        if (process < 0) continue;
        if (LowerAscii(OwnExecutableName(it->path())) == lowerName &&
            ::pidfd_send_signal(process, SIGKILL, nullptr, 0) == 0)
            ++ended;
        ::close(process);
    }
    return ended;
}

}  // namespace updater
