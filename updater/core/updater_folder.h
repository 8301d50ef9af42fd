// Where the updater keeps its files: everything lives in or below the folder of its own
// executable, under fixed names.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string_view>

namespace updater {

// A list category and the subfolder its files are stored in; the order is also the order
// in which waiting set-up programs are counted and started.
struct CategoryFolder {
    std::string_view category;
    std::string_view folder;
};
inline constexpr std::array<CategoryFolder, 5> kCategoryFolders = {{
    {"sys", "sys"},
    {"flash", "flash"},
    {"record", "records"},
    {"resouse", "resource"},
    {"update", "update"},
}};
// Index in kCategoryFolders of the folder whose program hands over to a new updater.
inline constexpr size_t kUpdateFolderIndex = 4;

// The folder of a list category; none for a category outside the table.
std::optional<std::string_view> FolderOfCategory(std::string_view category);

class UpdaterPaths {
public:
    explicit UpdaterPaths(std::filesystem::path root) : m_root(std::move(root)) {}

    const std::filesystem::path& Root() const { return m_root; }
    std::filesystem::path ConfigFile() const { return m_root / "update.cfg"; }
    std::filesystem::path AllList() const { return m_root / "all.list"; }
    std::filesystem::path UpdateList() const { return m_root / "update.list"; }
    std::filesystem::path VersionCheckList() const { return m_root / "version_check.list"; }
    std::filesystem::path TempVersionList() const { return m_root / "temp_version.list"; }
    std::filesystem::path DeleteList() const { return m_root / "delete.list"; }
    std::filesystem::path QueueFile() const { return m_root / "uping.list"; }
    std::filesystem::path IniFolder() const { return m_root / "ini"; }
    std::filesystem::path ClientWindowList() const { return IniFolder() / "clientnamelist.ini"; }
    std::filesystem::path TrustedKeyFolder() const { return IniFolder() / "update-keys"; }
    std::filesystem::path SetupFolder(size_t index) const { return m_root / kCategoryFolders[index].folder; }

private:
    std::filesystem::path m_root;
};

// The folder of the running executable (from /proc/self/exe); empty when it cannot be read.
std::filesystem::path ExecutableFolder();

}  // namespace updater
