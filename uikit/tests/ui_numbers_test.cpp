/*
 * Pins down the whole-number rules for reading and scaling the values of a definition. Text is
 * read as far as it forms a number, scaling cuts toward zero, and values too large for an int stop
 * at its limits. The last test shows that the order of adding and cutting can move an edge by a
 * pixel.
 */
#include "uikit/ui_numbers.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(ReadDecimal, ReadsTheLeadingSignedNumberAndStopsAtTheFirstOtherCharacter) {
    struct Case {
        const wchar_t* text;
        int value;
    };
    // Text without a leading number gives 0, just as "0" would. The sign has to touch its digits,
    // so "- 5" is 0, and "0x10" stops at the x.
    const Case cases[] = {
        {L"42", 42},         {L"  -17px", -17},    {L"+8", 8},          {L"\t\n 12", 12},
        {L"", 0},            {L"abc", 0},          {L"-", 0},           {L"1 2", 1},
        {L"0x10", 0},        {L"3.9", 3},          {L"- 5", 0},         {L"99999999999", INT_MAX},
        {L"-99999999999", INT_MIN},                {L"2147483647", INT_MAX},
        {L"-2147483648", INT_MIN},                 {L"\x3000" L"7", 7},   // ideographic space is white space
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "text " << testing::PrintToString(std::wstring(c.text)));
        EXPECT_EQ(uikit::ReadDecimal(c.text), c.value);
    }
}

TEST(ScaleDesign, MultipliesByTheFactorAndTruncatesTowardZero) {
    struct Case {
        int value;
        int scaled;
    };
    // The negative cases tell truncation from rounding down: -1 * 0.625 is -0.625 and becomes 0,
    // not -1. In the same way 1639 gives 1024.375, cut to 1024.
    const Case cases[] = {{3, 1}, {-3, -1}, {8, 5}, {13, 8}, {-1, 0}, {-2, -1}, {1280, 800}, {0, 0}, {1639, 1024}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(uikit::ScaleDesign(c.value, 0.625), c.scaled);
    }
    EXPECT_EQ(uikit::ScaleDesign(INT_MAX, 2.0), INT_MAX);   // saturates, never wraps
}

// The start, 1.875, is cut to 1 before the width counts, so the placed end falls on 2. The sum 3 +
// 3 scales to 3.75 in one step and is cut to 3.
TEST(ScaledEnds, PlacementsTruncateTheStartFirstAndTextsTruncateTheSum) {
    // LEFT 3, WIDTH 3: a placed control spans 1 to 2, a drawn text 1 to 3.
    EXPECT_EQ(uikit::ScaledEndFromStart(uikit::ScaleDesign(3, 0.625), 3, 0.625), 2);
    EXPECT_EQ(uikit::ScaledEndFromSum(3, 3, 0.625), 3);
}

}  // namespace
