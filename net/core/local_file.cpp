// Whole-file reads and writes of the library's local files, and the plain-name check.
#include "core/local_file.h"

#include <cstdint>
#include <type_traits>

#include "karvo/outside_file.h"
#include "karvo/replace_file.h"

namespace {

template <typename Char>
bool IsPlainName(std::basic_string_view<Char> name) {
    if (name.empty()) return false;
    // Only one or two dots are refused here; "..." and ".a" pass.
    if (name.size() <= 2 && name.find_first_not_of(Char('.')) == std::basic_string_view<Char>::npos) return false;
    for (Char c : name) {
        // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would count as a control
        // character; the unsigned code keeps such names allowed.
        const auto code = static_cast<std::make_unsigned_t<Char>>(c);
        if (c == Char('/') || c == Char('\\') || code < 0x20 || code == 0x7F) return false;
    }
    return true;
}

}  // namespace

bool IsPlainFileName(std::wstring_view name) { return IsPlainName(name); }
bool IsPlainFileName(std::string_view name) { return IsPlainName(name); }

std::optional<std::string> ReadWholeFile(const std::string& path, size_t cap) {
    // SIZE_MAX stands for no limit and is translated to the constant the reader uses for that.
    return karvo::ReadOutsideFile(path, cap == SIZE_MAX ? karvo::kAnyFileSize : cap);
}

bool WriteWholeFile(const std::string& path, std::string_view bytes) {
    return karvo::ReplaceFileWhole(path, bytes, karvo::FileFlush::Cached);
}
