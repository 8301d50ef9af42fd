// The five folders that downloaded files wait in, and the set-up programs among them.
#pragma once

#include <array>
#include <filesystem>
#include <vector>

#include "core/updater_folder.h"

namespace updater {

// Set-up programs per folder, in the order of kCategoryFolders.
using SetupCounts = std::array<int, kCategoryFolders.size()>;

// The set-up programs waiting: plain files (not folders, not links) named "*.exe" in any
// letter case, folder by folder in kCategoryFolders order and by name within a folder.
std::vector<std::filesystem::path> ListSetupPrograms(const UpdaterPaths& paths, SetupCounts& counts);

// The number of set-up programs ListSetupPrograms would list.
int CountSetupPrograms(const UpdaterPaths& paths, SetupCounts& counts);

// Creates the five folders (existing ones stay).
void CreateSetupFolders(const UpdaterPaths& paths);

// Removes the five folders in order and stops at the first that cannot be removed (it holds
// something); true when all five were empty and are gone.
bool RemoveEmptySetupFolders(const UpdaterPaths& paths);

// Deletes a folder with everything in it; links are removed, never followed.
void DeleteFolderTree(const std::filesystem::path& folder);

}  // namespace updater
