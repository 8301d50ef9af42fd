/*
 * Builds a skin package and its index in memory, then puts both on disk. The package holds a
 * 4-byte little-endian length and then the bytes for each entry; the index, at the same path with
 * .sini added, holds fixed-size records of a zero-padded name and an offset.
 * SkinPackageReader::Open and ReadEntry take this layout apart, so it can only be changed on both
 * sides together.
 */
#include "uikit/skin_package_writer.h"

#include <cstdint>
#include <cstdio>
#include <fstream>

#include "uikit/skin_package_reader.h"

namespace {

void AppendLittleEndian32(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// Writes beside the target and renames over it, so a failed write leaves the old file as it was.
bool WriteReplacing(const std::string& path, const std::string& bytes, std::string* error) {
    const std::string temporary = path + ".partial";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), std::streamsize(bytes.size()));
        // Brings a late write error, such as a full disk, into the stream state tested next.
        file.flush();
        if (!file) {
            if (error) *error = "cannot write " + temporary;
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        if (error) *error = "cannot rename " + temporary;
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool WriteSkinPackage(const std::string& path, const std::vector<SkinPackageEntry>& entries, std::string* error) {
    std::string package;
    std::string index;
    for (const SkinPackageEntry& entry : entries) {
        if (entry.name.size() >= SkinPackageReader::kIndexNameSize || entry.name.find('\0') != std::string::npos) {
            if (error) *error = "entry name too long for the index: " + entry.name;
            return false;
        }
        if (package.size() + 4 + entry.bytes.size() > UINT32_MAX) {
            if (error) *error = "package larger than its 32-bit offsets";
            return false;
        }
        std::string record(SkinPackageReader::kIndexNameSize, '\0');
        record.replace(0, entry.name.size(), entry.name);
        // The offset is that of the length field, taken before the entry is appended: after a
        // first entry of 10 bytes the second one gets 14.
        AppendLittleEndian32(record, static_cast<std::uint32_t>(package.size()));
        index += record;
        AppendLittleEndian32(package, static_cast<std::uint32_t>(entry.bytes.size()));
        package += entry.bytes;
    }
    return WriteReplacing(path, package, error) && WriteReplacing(path + ".sini", index, error);
}
