// MulDiv of the Windows kernel: number x numerator / denominator through a 64-bit product,
// rounded to the nearest integer with halves away from zero; -1 when the denominator is 0
// or the result does not fit in 32 bits.
#pragma once

#include <cstdint>
#include <limits>

inline int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    const int64_t product = static_cast<int64_t>(number) * numerator;
    const bool negative = (product < 0) != (denominator < 0);
    // Magnitudes fit: |product| <= 2^62 and |denominator| <= 2^31.
    const uint64_t magnitude = product < 0 ? static_cast<uint64_t>(-product) : static_cast<uint64_t>(product);
    const uint64_t divisor = denominator < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(denominator))
                                             : static_cast<uint64_t>(denominator);
    const uint64_t rounded = (magnitude + divisor / 2) / divisor;
    const int64_t result = negative ? -static_cast<int64_t>(rounded) : static_cast<int64_t>(rounded);
    if (result > std::numeric_limits<int>::max() || result < std::numeric_limits<int>::min()) return -1;
    return static_cast<int>(result);
}
