// Ending the client programs that are still running when an installation starts.
#pragma once

#include <filesystem>

namespace updater {

// Ends every process of this user whose executable is the program file (the client
// program of the updater folder; the same file, or one that was replaced or removed at
// that path while it ran); never this process. Returns how many were ended; nothing for
// an empty path.
int KillClientProcesses(const std::filesystem::path& program);

}  // namespace updater
