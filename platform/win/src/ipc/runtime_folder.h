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
// between processes are then off.
std::string PrepareRuntimeFolder();

// The folder of the single-instance locks: the runtime folder when it is private, else
// "locks" in the user's configuration folder of the suite (made 0700 when missing), as
// long as nobody else may write there or to the folder above it. Empty when neither is.
std::string PrepareLockFolder();

}  // namespace kvwin::ipc
