/*
 * Reads decimal numbers and scales design coordinates, saturating at the int range instead of
 * overflowing.
 */
#include "uikit/ui_numbers.h"

#include <climits>
#include <cmath>
#include <cwctype>

namespace uikit {

namespace {

int TruncateToInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= double(INT_MAX)) return INT_MAX;
    if (value <= double(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);   // the conversion truncates toward zero
}

}  // namespace

// Skips leading white space, takes one optional sign and stops at the first non-digit: " -12px"
// gives -12, and text without digits gives 0.
int ReadDecimal(std::wstring_view text) {
    std::size_t at = 0;
    while (at < text.size() && std::iswspace(static_cast<wint_t>(text[at]))) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == L'+' || text[at] == L'-')) {
        negative = text[at] == L'-';
        ++at;
    }
    long long value = 0;
    for (; at < text.size() && text[at] >= L'0' && text[at] <= L'9'; ++at) {
        value = value * 10 + (text[at] - L'0');
        // The limit is one above INT_MAX so that INT_MIN, once negated, can still be reached.
        if (value > static_cast<long long>(INT_MAX) + 1) {
            value = static_cast<long long>(INT_MAX) + 1;   // saturated; later digits cannot bring it back
        }
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

int ScaleDesign(int value, double factor) { return TruncateToInt(double(value) * factor); }

// Adds to a start that is already truncated: start 3 and length 3 at 1.5 give 4.5 + 4 = 8.5, so 8.
int ScaledEndFromStart(int scaledStart, int length, double factor) {
    return TruncateToInt(double(length) * factor + double(scaledStart));
}

// Truncates only the sum: the same 3 and 3 at 1.5 give 4.5 + 4.5 = 9.
int ScaledEndFromSum(int start, int length, double factor) {
    return TruncateToInt(double(start) * factor + double(length) * factor);
}

int SpanEnd(int start, int length) { return TruncateToInt(double(start) + double(length)); }

}  // namespace uikit
