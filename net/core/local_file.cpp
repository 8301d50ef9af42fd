// Whole-file reads and writes of the library's local files, and the plain-name check.
#include "core/local_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <type_traits>

#include "karvo/replace_file.h"

namespace {

// The first block for a file that does not tell its size (a pipe, a file under /proc).
constexpr size_t kFirstReadBlock = 16 * 1024;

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
    struct stat info {};
    if (!file || fstat(fileno(file.get()), &info) != 0 || S_ISDIR(info.st_mode)) return std::nullopt;
    // A plain file tells its size: one over the cap is refused before a byte is read, and
    // the bytes land in one block of that size (its spare byte sees a file that grew).
    const uintmax_t announced = S_ISREG(info.st_mode) ? static_cast<uintmax_t>(info.st_size) : 0;
    if (announced > cap) return std::nullopt;
    const size_t limit = cap == SIZE_MAX ? cap : cap + 1;   // one byte past the cap shows it exceeded
    std::string bytes(std::min(announced > 0 ? static_cast<size_t>(announced) + 1 : kFirstReadBlock, limit), '\0');
    size_t used = 0;
    for (;;) {
        const size_t room = bytes.size() - used;
        const size_t got = std::fread(bytes.data() + used, 1, room, file.get());
        used += got;
        if (got < room || used >= limit) break;   // the end of the file, a read error, or past the cap
        bytes.resize(std::min(used > SIZE_MAX / 2 ? SIZE_MAX : used * 2, limit));
    }
    if (std::ferror(file.get()) || used > cap) return std::nullopt;
    bytes.resize(used);
    return bytes;
}

bool WriteWholeFile(const std::string& path, std::string_view bytes) {
    return karvo::ReplaceFileWhole(path, bytes, karvo::FileFlush::Cached);
}
