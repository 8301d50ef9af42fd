// Checks and conversions of names from outside.
#include "core/file_names.h"

#include <karvo/text_codec.h>

namespace updater {
namespace {

wchar_t LowerWide(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

}  // namespace

std::optional<std::string> PlainFileName(std::string_view ansiName) {
    std::wstring wide;
    // A zero byte would end the decoded text early and hide what follows it.
    if (ansiName.empty() || ansiName.find('\0') != std::string_view::npos) return std::nullopt;
    if (!karvo::AnsiToWide(ansiName, wide) || wide.empty()) return std::nullopt;
    if (wide == L"." || wide == L"..") return std::nullopt;
    for (wchar_t c : wide) {
        // Checked on the decoded text: a GBK trail byte may be 0x5C without being a backslash.
        if (c == L'/' || c == L'\\' || c == L':' || c < 0x20 || c == 0x7F) return std::nullopt;
    }
    std::string utf8 = karvo::WideToUtf8(wide);
    if (utf8.empty() || utf8.size() > 255) return std::nullopt;
    return utf8;
}

bool NamesEqualIgnoringCase(std::string_view ansiA, std::string_view ansiB) {
    std::wstring a, b;
    if (!karvo::AnsiToWide(ansiA, a) || !karvo::AnsiToWide(ansiB, b)) return ansiA == ansiB;
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerWide(a[i]) != LowerWide(b[i])) return false;
    return true;
}

std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

std::wstring AnsiToDisplay(std::string_view ansiText) {
    std::wstring wide;
    karvo::AnsiToWide(ansiText, wide);
    return wide;
}

}  // namespace updater
