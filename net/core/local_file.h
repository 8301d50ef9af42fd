// Whole-file reads and writes of the library's local files, and the check that a name
// from outside may become a file name.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// An open C file, closed when the handle lets go of it.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Whether a name from outside may be used as a file name in a folder of ours: not
// empty, not "." or "..", and without '/', '\' or control characters, so it can name
// nothing else.
bool IsPlainFileName(std::wstring_view name);
bool IsPlainFileName(std::string_view name);

// The file's bytes (karvo/outside_file.h); empty when it cannot be opened or read, is not
// a regular file, or holds more than cap bytes (a file that says so is refused before
// anything is read).
std::optional<std::string> ReadWholeFile(const std::string& path, size_t cap);

// Replaces the file by the bytes, whole or not at all, keeping its permissions
// (karvo::ReplaceFileWhole). No flush to the disk: the files are small and often
// rewritten, and a power cut at worst loses the latest change.
bool WriteWholeFile(const std::string& path, std::string_view bytes);
