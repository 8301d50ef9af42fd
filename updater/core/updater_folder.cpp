// The updater's folder and the table of category folders.
#include "core/updater_folder.h"

#include <system_error>

namespace updater {

std::optional<std::string_view> FolderOfCategory(std::string_view category) {
    for (const CategoryFolder& entry : kCategoryFolders)
        if (entry.category == category) return entry.folder;
    return std::nullopt;
}

std::filesystem::path ExecutableFolder() {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return self.parent_path();
}

}  // namespace updater
