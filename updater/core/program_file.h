// A file of the updater folder made ready to start as a program.
#pragma once

#include <filesystem>

namespace updater {

// Gives a plain file (not a link) the execute right of its owner when it lacks it: a file
// that came by download has none. False when it is no plain file or cannot be changed.
bool MakeExecutable(const std::filesystem::path& program);

}  // namespace updater
