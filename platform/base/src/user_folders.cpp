/*
 * Finds the user's configuration folder and makes or checks private folders. The path comes from
 * XDG_CONFIG_HOME, then HOME, then the password database, and is empty when none of them gives
 * one. Looking it up creates nothing; MakePrivateFolder does that.
 */
#include "karvo/user_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

namespace karvo {

std::filesystem::path UserKarvoConfigFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') return std::filesystem::path(config) / "karvo";
    const char* home = std::getenv("HOME");
    std::string homeText = home && home[0] == '/' ? home : "";
    if (homeText.empty()) {
        passwd entry{};
        passwd* found = nullptr;
        std::vector<char> buffer(16384);
        if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
            homeText = found->pw_dir;
    }
    if (homeText.empty()) return {};
    return std::filesystem::path(homeText) / ".config" / "karvo";
}

bool MakePrivateFolder(const std::filesystem::path& folder) {
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) return true;
    // Missing parents are made first, also with mode 0700. The root is its own parent, which ends
    // the recursion there.
    if (folder.has_parent_path() && folder.parent_path() != folder && !MakePrivateFolder(folder.parent_path()))
        return false;
    return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

bool OnlyUserCanWrite(const std::filesystem::path& folder) {
    struct stat info {};
    // lstat does not follow links, so a symbolic link to a folder fails the S_ISDIR test.
    return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
           (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace karvo
