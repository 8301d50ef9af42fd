/*
 * Checks that seven numbers are read out of a time text and that such a text becomes local seconds
 * plus separate milliseconds, or -1 when it cannot.
 */
#include "room/p2p_time_text.h"

#include <gtest/gtest.h>

#include <ctime>

TEST(ParseTimeText, ReadsSevenNumbersWhateverSeparatesThem) {
    struct Case { const char* text; std::array<int, 7> fields; };
    // Years below 100 get 2000 added, so 12 gives 2012 and 99 gives 2099. Spaces before the first
    // number and text after the seventh are ignored.
    const Case cases[] = {
        {"2012-05-06 07:08:09.123", {2012, 5, 6, 7, 8, 9, 123}},
        {"12/5/6T7h8m9s45", {2012, 5, 6, 7, 8, 9, 45}},   // two-digit year, other separators
        {"  99年12月31日 23:59:59 999 trailing", {2099, 12, 31, 23, 59, 59, 999}},
        {"100-1-1-0-0-0-0", {100, 1, 1, 0, 0, 0, 0}},     // 100 is a year as it stands
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::optional<std::array<int, 7>> fields = ParseTimeText(c.text);
        ASSERT_TRUE(fields);
        EXPECT_EQ(*fields, c.fields);
    }
}

TEST(TimeTextToSeconds, GivesLocalSecondsAndMilliseconds) {
    int64_t seconds = 0;
    int milliseconds = 0;
    ASSERT_EQ(TimeTextToSeconds("12-05-06 07:08:09.123", &seconds, &milliseconds), 0);
    std::tm local{};
    // tm counts years from 1900 and months from 0, so 112 and 4 are May 2012.
    local.tm_year = 112;
    local.tm_mon = 4;
    local.tm_mday = 6;
    local.tm_hour = 7;
    local.tm_min = 8;
    local.tm_sec = 9;
    // With -1, mktime works out daylight saving itself, so the expected value fits the time zone
    // the test runs in.
    local.tm_isdst = -1;
    EXPECT_EQ(seconds, static_cast<int64_t>(std::mktime(&local)));
    EXPECT_EQ(milliseconds, 123);
}

TEST(TimeTextToSeconds, RefusesTextsThatAreNoTimeOrOverflow) {
    const char* cases[] = {
        "",
        "2012-05-06 07:08:09",                    // six numbers
        "2012-05-06 07:08:09.99999999999999999",  // past an int
        "2012-05-06 07:08:4294967296.1",          // wraps 32 bits
        "2012-05-06 07:08:09.1000",               // milliseconds beyond a second
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        // Starting from -7 shows that a refused text leaves both outputs untouched.
        int64_t seconds = -7;
        int milliseconds = -7;
        EXPECT_EQ(TimeTextToSeconds(text, &seconds, &milliseconds), -1);
        EXPECT_EQ(seconds, -7);
        EXPECT_EQ(milliseconds, -7);
    }
}
