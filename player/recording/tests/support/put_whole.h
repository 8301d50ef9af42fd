// Files of the test program's folder that the cases of one program, run side by side, all
// read: each is put there whole (written beside it, then renamed over it), so that no case
// ever reads one half written, and is left there for the others.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace recording_test {

inline void PutWhole(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    const std::filesystem::path part = path.string() + "." + std::to_string(::getpid()) + ".part";
    { std::ofstream(part, std::ios::binary | std::ios::trunc) << bytes; }
    std::filesystem::rename(part, path);
}

}  // namespace recording_test
