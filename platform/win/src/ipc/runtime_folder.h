// The per-user folder that holds every process's listening socket and the single-instance
// locks: made 0700 and then checked, so that no other user can reach or plant anything.
#pragma once

#include <string>

namespace kvwin::ipc {

enum class FolderCheck {
    Private,        // a real folder of ours that nobody else may enter
    Missing,
    NotAFolder,     // a file, or a symbolic link (to anything)
    NotOurs,        // another user owns it
    OpenToOthers,   // group or other permission bits are set
};

// Looks at the path itself (a symbolic link is not followed).
FolderCheck CheckPrivateFolder(const std::string& path);

// $XDG_RUNTIME_DIR/karvo when that variable names a private folder, else
// /tmp/karvo-<uid>; made when missing. Empty when the folder is not private: messages
// between processes and single-instance locks are then off.
std::string PrepareRuntimeFolder();

}  // namespace kvwin::ipc
