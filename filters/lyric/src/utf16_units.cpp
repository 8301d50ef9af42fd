// UTF-16 unit counts of UTF-32 text.
#include "karvo/lyric/utf16_units.h"

namespace {

int UnitsOf(wchar_t c) { return static_cast<uint32_t>(c) >= 0x10000 ? 2 : 1; }

}  // namespace

int Utf16Length(std::wstring_view text) {
    int units = 0;
    for (wchar_t c : text) units += UnitsOf(c);
    return units;
}

// A unit inside a pair gives the pair's character. For U+1F600 followed by "a", units 0 and 1 give
// 0, unit 2 gives 1, and 3 gives the size, 2.
size_t WideIndexOfUtf16(std::wstring_view text, int unit) {
    if (unit <= 0) return 0;
    int at = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        at += UnitsOf(text[i]);
        if (at > unit) return i;
    }
    return text.size();
}
