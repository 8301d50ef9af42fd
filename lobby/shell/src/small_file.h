// Reading a small file of the program folder whole: only a regular file, never through a
// link in its place, never waiting on a pipe or a device, and never more than a cap.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace lobby::detail {

// The bytes of the file; empty when it is missing, no regular file, larger than cap or
// cannot be read.
std::optional<std::string> ReadSmallFile(const std::string& path, std::size_t cap);

}  // namespace lobby::detail
