/*
 * Checks that writing turns LF into CRLF and that reading turns CRLF and a lone CR into LF.
 */
#include "karvo/line_ends.h"

#include <gtest/gtest.h>

namespace {

TEST(LineEnds, CrLfOnWritingAndLfOnReading) {
    EXPECT_EQ(karvo::WithCrLf("<a>\n    <b />\n</a>\n"), "<a>\r\n    <b />\r\n</a>\r\n");
    EXPECT_EQ(karvo::WithLf("a\r\nb\rc\nd\r"), "a\nb\nc\nd\n");
    EXPECT_EQ(karvo::WithLf(karvo::WithCrLf("x\ny\n")), "x\ny\n");
}

}  // namespace
