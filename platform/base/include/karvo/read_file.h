// Reading a small local file whole, as the programs read the files they keep (lists,
// lyric files): only a regular file, and never more than a cap.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace karvo {

// The file's bytes, or nothing when it is not a regular file, cannot be read or holds
// more than cap bytes (counted as read: the size on disk is only a hint). It is opened
// without blocking, so a pipe without a writer cannot hold the open, and its type is
// checked on the open descriptor.
std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t cap);

}  // namespace karvo
