// Paths from the callers may be written with the backslash separator of the programs'
// own habits; on this system they take the slash.
#pragma once

#include <algorithm>
#include <string>

namespace karvona {

inline std::string WithForwardSlashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

}  // namespace karvona
