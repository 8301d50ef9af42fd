// The small text files of the updater: read whole as lines, written whole or appended.
// Their lines end in CR LF; a bare LF is accepted on reading.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace updater {

// The largest text file the updater reads into memory (lists, records, settings).
inline constexpr size_t kTextFileByteCap = 4u * 1024 * 1024;

// The lines of a file without their line ends; none when the file cannot be read, is no
// regular file or is larger than byteCap.
std::optional<std::vector<std::string>> ReadTextLines(const std::filesystem::path& file,
                                                      size_t byteCap = kTextFileByteCap);

// Splits text into lines without their line ends (a final line without an end counts).
std::vector<std::string> SplitLines(std::string_view text);

// Writes bytes to temp, flushes them to the disk and renames temp over file, so a crash
// leaves either the old or the new file whole. False when any step fails (temp is removed).
bool ReplaceFileAtomically(const std::filesystem::path& file, const std::filesystem::path& temp,
                           std::string_view bytes);

// Writes bytes as the whole content of file, creating or truncating it.
bool WriteWholeFile(const std::filesystem::path& file, std::string_view bytes);

// Appends bytes to file, creating it when missing.
bool AppendToFile(const std::filesystem::path& file, std::string_view bytes);

}  // namespace updater
