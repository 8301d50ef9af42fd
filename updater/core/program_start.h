// Starting a program directly (never through a shell), detached from the updater.
#pragma once

#include <filesystem>

namespace updater {

// Makes the file executable for its owner and starts it with no arguments in workFolder, in
// a session of its own, without waiting for it. False when it could not be started.
bool StartProgram(const std::filesystem::path& program, const std::filesystem::path& workFolder);

}  // namespace updater
