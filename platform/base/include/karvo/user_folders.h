// The current user's own folders of the suite, which only that user may write to.
#pragma once

#include <filesystem>

namespace karvo {

// The current user's configuration folder of the suite: $XDG_CONFIG_HOME/karvo when that
// variable holds an absolute path, else ~/.config/karvo. Empty when no home is known.
std::filesystem::path UserKarvoConfigFolder();

// Makes the folder and its missing parents, each new one private to the user (0700); a
// folder that exists is left as it is. False when one cannot be made.
bool MakePrivateFolder(const std::filesystem::path& folder);

// Whether the path is a folder of the current user that nobody else may write to (a
// symbolic link is not followed, so it never passes).
bool OnlyUserCanWrite(const std::filesystem::path& folder);

}  // namespace karvo
