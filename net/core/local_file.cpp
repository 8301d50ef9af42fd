#include "core/local_file.h"

#include <cstdio>
#include <memory>
#include <type_traits>

namespace {

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<FILE, FileCloser>;

}  // namespace

namespace {

template <typename Char>
bool IsPlainName(std::basic_string_view<Char> name) {
    if (name.empty()) return false;
    if (name.size() <= 2 && name.find_first_not_of(Char('.')) == std::basic_string_view<Char>::npos) return false;
    for (Char c : name) {
        const auto code = static_cast<std::make_unsigned_t<Char>>(c);
        if (c == Char('/') || c == Char('\\') || code < 0x20 || code == 0x7F) return false;
    }
    return true;
}

}  // namespace

bool IsPlainFileName(std::wstring_view name) { return IsPlainName(name); }
bool IsPlainFileName(std::string_view name) { return IsPlainName(name); }

std::optional<std::string> ReadWholeFile(const std::string& path, size_t cap) {
    FileHandle file(std::fopen(path.c_str(), "rb"));
    if (!file) return std::nullopt;
    std::string bytes;
    char buffer[16 * 1024];   // workers run on small stacks
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        if (bytes.size() + got > cap) return std::nullopt;
        bytes.append(buffer, got);
    }
    if (std::ferror(file.get())) return std::nullopt;
    return bytes;
}

bool WriteWholeFile(const std::string& path, std::string_view bytes) {
    FileHandle file(std::fopen(path.c_str(), "wb"));
    if (!file) return false;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return false;
    return std::fclose(file.release()) == 0;
}
