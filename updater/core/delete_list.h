// delete.list: the set-up programs started so far, one full path a line; they are deleted
// at the next start, after they have had time to run.
#pragma once

#include <filesystem>

#include "core/updater_folder.h"

namespace updater {

// Appends the program's path and a line break (creating the list when missing).
bool AddToDeleteList(const UpdaterPaths& paths, const std::filesystem::path& program);

// Deletes every file the list names (files only; a folder or a missing file is passed
// over), then the list itself. Nothing happens when there is no list.
void ApplyDeleteList(const UpdaterPaths& paths);

}  // namespace updater
