// Listing, counting and clearing the set-up folders.
#include "core/setup_folders.h"

#include <unistd.h>

#include <algorithm>
#include <system_error>

#include "core/file_names.h"

namespace updater {
namespace {

// Walks the folders of kCategoryFolders to create them, list the programs waiting in them or
// remove them once empty. Counting runs the full listing, so the count and the list cannot
// disagree about what is a program. Listing and creating drop their errors, so a folder that
// cannot be opened simply contributes nothing.
bool IsSetupProgramName(const std::string& name) {
    // The length test keeps substr in range and turns down a file named just ".exe".
    return name.size() > 4 && LowerAscii(name.substr(name.size() - 4)) == ".exe";
}

}  // namespace

std::vector<std::filesystem::path> ListSetupPrograms(const UpdaterPaths& paths, SetupCounts& counts) {
    std::vector<std::filesystem::path> programs;
    for (size_t folder = 0; folder < kCategoryFolders.size(); ++folder) {
        std::vector<std::filesystem::path> found;
        std::error_code error;
        for (std::filesystem::directory_iterator it(paths.SetupFolder(folder), error), end; !error && it != end;
             it.increment(error)) {
            std::error_code statusError;
            if (it->symlink_status(statusError).type() != std::filesystem::file_type::regular) continue;
            if (IsSetupProgramName(it->path().filename().string())) found.push_back(it->path());
        }
        std::sort(found.begin(), found.end());
        // Set for every folder, also one that could not be opened, so no old value of the caller
        // survives.
        counts[folder] = static_cast<int>(found.size());
        programs.insert(programs.end(), found.begin(), found.end());
    }
    return programs;
}

int CountSetupPrograms(const UpdaterPaths& paths, SetupCounts& counts) {
    return static_cast<int>(ListSetupPrograms(paths, counts).size());
}

void CreateSetupFolders(const UpdaterPaths& paths) {
    for (size_t folder = 0; folder < kCategoryFolders.size(); ++folder) {
        std::error_code error;
        std::filesystem::create_directory(paths.SetupFolder(folder), error);
    }
}

bool RemoveEmptySetupFolders(const UpdaterPaths& paths) {
    // rmdir refuses a folder with content and also fails on a missing one, so either gives false;
    // the folders before it are gone by then.
    for (size_t folder = 0; folder < kCategoryFolders.size(); ++folder)
        if (::rmdir(paths.SetupFolder(folder).c_str()) != 0) return false;
    return true;
}

void DeleteFolderTree(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}

}  // namespace updater
