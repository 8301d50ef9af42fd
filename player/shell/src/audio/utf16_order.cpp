#include "player/utf16_order.h"

#include <algorithm>

namespace {

// The first UTF-16 unit of a code point: the character itself, or its high surrogate.
unsigned LeadingUnit(wchar_t character) {
    const auto point = static_cast<unsigned>(character);
    return point > 0xFFFF ? 0xD800 + ((point - 0x10000) >> 10) : point;
}

// The second unit of a code point past U+FFFF (its low surrogate).
unsigned TrailingUnit(wchar_t character) { return 0xDC00 + ((static_cast<unsigned>(character) - 0x10000) & 0x3FF); }

}  // namespace

bool Utf16Less::operator()(const std::wstring& left, const std::wstring& right) const {
    const std::size_t common = std::min(left.size(), right.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (left[i] == right[i]) continue;
        const unsigned a = LeadingUnit(left[i]);
        const unsigned b = LeadingUnit(right[i]);
        if (a != b) return a < b;
        // Same high surrogate: the low surrogates decide.
        return TrailingUnit(left[i]) < TrailingUnit(right[i]);
    }
    return left.size() < right.size();
}
