// update.cfg: three lines whose values stand between their first and last '*': the
// version list address, the download address prefix and the client program to restart;
// a fourth line may give the address the update prompt's page links to.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/updater_folder.h"

namespace updater {

struct UpdateConfig {
    std::string listAddress;      // line 1, ANSI bytes used as the URL
    std::string downloadPrefix;   // line 2, the file query is appended to it
    std::string clientProgram;    // line 3 as a UTF-8 plain file name; empty when it is not one
    std::string advertAddress;    // line 4, may be missing
};

// The text between the first and the last '*' of a line; empty when the line has fewer
// than two stars.
std::string StarredValue(std::string_view line);

// None when update.cfg cannot be read; missing lines give empty values.
std::optional<UpdateConfig> ReadUpdateConfig(const UpdaterPaths& paths);

// The client program: the file of the updater folder that line 3 names; none when the
// configuration cannot be read or names no plain file.
std::optional<std::filesystem::path> ClientProgramPath(const UpdaterPaths& paths);

}  // namespace updater
