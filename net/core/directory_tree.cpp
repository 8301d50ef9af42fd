// Directory creation for the library's cache and data folders.
#include "core/directory_tree.h"

#include <filesystem>
#include <system_error>

#include "core/text_convert.h"

namespace {

void CreateOne(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_directory(path, error)) std::filesystem::create_directory(path, error);
}

}  // namespace

void CreateDirectoryTree(const std::wstring& path) {
    std::string slashed = WideToUtf8String(path);
    for (char& c : slashed) {
        if (c == '\\') c = '/';
    }
    // Every prefix that ends before a separator is a parent; a leading separator is
    // the file system root, which exists.
    for (size_t at = slashed.find('/', 1); at != std::string::npos; at = slashed.find('/', at + 1)) {
        CreateOne(slashed.substr(0, at));
    }
    if (!slashed.empty()) CreateOne(slashed);
}
