// Writes a skin package and its index (the reader's format): each entry's bytes behind a
// 32-bit little-endian length, and one 132-byte index record per entry.
#pragma once

#include <string>
#include <vector>

struct SkinPackageEntry {
    std::string name;    // 8-bit entry name, at most 127 bytes
    std::string bytes;   // one image file
};

// Writes "<path>" and "<path>.sini" through temporary files renamed into place; false (with
// the reason in *error) for a name too long for the index, a package past 4 GiB, or a file
// that cannot be written.
bool WriteSkinPackage(const std::string& path, const std::vector<SkinPackageEntry>& entries, std::string* error);
