// The library's text conversions, all on top of the platform's strict codec.
#include "core/text_convert.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "karvo/text_codec.h"

std::string WideToUtf8String(const std::wstring& text) {
    return karvo::WideToUtf8(text);
}

std::wstring Utf8ToWideString(const std::string& text) {
    return karvo::Utf8ToWide(text);
}

std::unique_ptr<char[]> WideToAnsiNew(const wchar_t* text) {
    if (text == nullptr) return nullptr;
    const std::string ansi = karvo::WideToAnsi(std::wstring_view(text, std::wcslen(text)));
    // make_unique zeroes the array, so the one extra element is already the terminator and the
    // copy needs only the text's own bytes.
    auto out = std::make_unique<char[]>(ansi.size() + 1);
    std::memcpy(out.get(), ansi.data(), ansi.size());
    return out;
}

std::unique_ptr<wchar_t[]> AnsiToWideNew(const char* text) {
    if (text == nullptr) return nullptr;
    std::wstring wide;
    if (!karvo::AnsiToWide(std::string_view(text, std::strlen(text)), wide)) return nullptr;
    auto out = std::make_unique<wchar_t[]>(wide.size() + 1);
    std::copy(wide.begin(), wide.end(), out.get());
    return out;
}

int AnsiToWideCount(const char* text) {
    if (text == nullptr) return 0;
    std::wstring wide;
    if (!karvo::AnsiToWide(std::string_view(text, std::strlen(text)), wide)) return 0;
    // Counts the NUL, so "abc" gives 4 and an empty text 1, which keeps 0 free for failure.
    return static_cast<int>(wide.size()) + 1;
}

std::unique_ptr<wchar_t[]> AnsiToWideLen(int capacity, const char* text) {
    if (capacity <= 0 || text == nullptr) return nullptr;
    // Allocated zeroed before the conversion, so a failed one still returns a terminated, empty
    // array instead of null.
    auto out = std::make_unique<wchar_t[]>(static_cast<size_t>(capacity));
    std::wstring wide;
    if (!karvo::AnsiToWide(std::string_view(text, std::strlen(text)), wide)) return out;
    // Leaves the last element as the NUL: capacity 4 keeps 3 of 5 characters, capacity 1 keeps
    // none. The check above ensures that capacity - 1 cannot wrap.
    const size_t kept = std::min(wide.size(), static_cast<size_t>(capacity) - 1);
    std::copy_n(wide.begin(), kept, out.get());
    return out;
}

std::string IntToDecString(int value) {
    std::string digits;
    // Takes digits from the low end and puts each in front: 305 builds "5", "05", "305". Zero and
    // negative values never enter the loop.
    while (value > 0) {
        digits.insert(digits.begin(), static_cast<char>('0' + value % 10));
        value /= 10;
    }
    return digits;
}
