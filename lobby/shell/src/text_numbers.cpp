/*
 * Reads decimal numbers from wide or narrow text. Read skips leading white space, takes one sign
 * and stops at the first other character, so "12ab" gives 12 and a text without digits gives 0, in
 * the checked variant too. Beyond the int range, WideToInt and NarrowToInt return the nearest
 * limit and WideToIntChecked returns nullopt.
 */
#include "lobby/text_numbers.h"

#include <climits>
#include <cstdint>

namespace lobby {
namespace {

struct ReadNumber {
    std::int64_t value = 0;   // held within one past the int range, so it cannot overflow
    bool overflow = false;
};

template <typename Char>
ReadNumber Read(std::basic_string_view<Char> text) {
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
    ReadNumber number;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        if (!number.overflow) {
            number.value = number.value * 10 + (text[at] - '0');
            // 2147483648 must still pass here, because with a minus it is INT_MIN; without one the
            // check after the loop marks it.
            if (number.value > std::int64_t(INT_MAX) + 1) number.overflow = true;
        }
    }
    if (negative) number.value = -number.value;
    if (number.value > INT_MAX || number.value < INT_MIN) number.overflow = true;
    return number;
}

template <typename Char>
int Saturated(std::basic_string_view<Char> text) {
    const ReadNumber number = Read(text);
    if (number.overflow) return number.value < 0 ? INT_MIN : INT_MAX;
    return static_cast<int>(number.value);
}

}  // namespace

int WideToInt(std::wstring_view text) { return Saturated(text); }
int NarrowToInt(std::string_view text) { return Saturated(text); }

std::optional<int> WideToIntChecked(std::wstring_view text) {
    const ReadNumber number = Read(text);
    if (number.overflow) return std::nullopt;
    return static_cast<int>(number.value);
}

}  // namespace lobby
