// MulDiv as the video placement uses it: a 64-bit product, halves rounded away from zero,
// and -1 where Windows gives it.
#include <gtest/gtest.h>

#include <climits>

#include "kvwin/mul_div.h"

TEST(MulDiv, RoundsThroughA64BitProductWithHalvesAwayFromZero) {
    struct Case {
        int number, numerator, denominator, expected;
    };
    const Case cases[] = {
        {400, 640, 480, 533},                // 533.33
        {480, 1280, 720, 853},               // 853.33
        {5, 1, 2, 3},                        // 2.5 up
        {-5, 1, 2, -3},                      // -2.5 down
        {5, -1, 2, -3},
        {5, 1, -2, -3},
        {-5, -1, -2, -3},
        {7, 2, 3, 5},                        // 4.67
        {65536, 65536, 65536, 65536},        // the product needs 33 bits
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
        {INT_MIN, 1, 1, INT_MIN},
        {INT_MAX, 2, 1, -1},                 // too large for 32 bits
        {INT_MIN, -1, 1, -1},
        {10, 10, 0, -1},                     // no denominator
        {0, 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.number << " x " << c.numerator << " / " << c.denominator);
        EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.expected);
    }
}
