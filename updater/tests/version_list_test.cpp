/*
 * Checks the two text parsers behind the update: ParseComponentLine, which turns one line of the
 * version list into a component or nothing, and StarredValue, which cuts a value out of a
 * configuration line. The tables pair an input with the expected outcome, and SCOPED_TRACE names
 * the failing row. Many rows sit on either side of a limit, so a limit moved by one shows up.
 */
#include "core/version_list.h"

#include <gtest/gtest.h>

#include "core/file_names.h"
#include "core/update_config.h"

namespace {

using updater::ParseComponentLine;

TEST(ParseComponentLine, ReadsTheFieldsOfAComponent) {
    // Name, size and version are the first three fields and the category is the last; the fields
    // between them are passed over.
    auto component = ParseComponentLine("player_setup.exe,1048576,105,ignored,also ignored,sys");
    ASSERT_TRUE(component);
    EXPECT_EQ(component->name, "player_setup.exe");
    EXPECT_EQ(component->fileName, "player_setup.exe");
    EXPECT_EQ(component->size, 1048576);
    EXPECT_EQ(component->versionText, "105");
    EXPECT_EQ(component->version, 105);
    EXPECT_EQ(component->category, "sys");
    EXPECT_EQ(component->line, "player_setup.exe,1048576,105,ignored,also ignored,sys");
}

TEST(ParseComponentLine, PassesOverLinesItCannotTrust) {
    struct Case {
        const char* why;
        std::string line;
        bool accepted;
    };
    // The suffix "_.ex" adds 4 bytes, giving 47 + 4 = 51, the longest name taken, and 48 + 4 = 52,
    // the first one refused.
    const std::string name51 = std::string(47, 'n') + "_.ex";
    const std::string name52 = std::string(48, 'n') + "_.ex";
    // The zero byte row passes its length, 25, because a plain literal would end at "player" and
    // be refused for being short instead. The dot and empty name rows carry their '_' in the
    // category, so the line still contains one. In the GBK row, 0x81 opens a two-byte character
    // that '.' cannot complete.
    const Case cases[] = {
        {"no '_'", "playersetup.exe,1,1,sys", false},
        {"exactly seven characters", "a_,1,1,", false},
        {"eight characters", "a_,1,1,s", true},
        {"three fields", "player_setup.exe,1,105", false},
        {"a slash", "../player_setup.exe,1,1,sys", false},
        {"a backslash", "..\\player_setup.exe,1,1,sys", false},
        {"an absolute name", "/etc/player_x,1,1,sys", false},
        {"a drive colon", "c:player_setup.exe,1,1,sys", false},
        {"dot dot", "..,1,1,sys_x", false},
        {"dot", ".,1,1,sys_x", false},
        {"an empty name", ",1,1,sys_x", false},
        {"a control character", "player\t_setup.exe,1,1,sys", false},
        {"a zero byte", std::string("player\0_setup.exe,1,1,sys", 25), false},
        {"not valid GBK", "player_\x81.exe,1,1,sys", false},
        {"a size that is no number", "player_setup.exe,big,1,sys", false},
        {"an empty size", "player_setup.exe,,1,sys", false},
        {"a negative size", "player_setup.exe,-1,1,sys", false},
        {"a size with a blank", "player_setup.exe, 1,1,sys", false},
        {"the largest size", "player_setup.exe,2147483647,1,sys", true},
        {"a size over 32 bits", "player_setup.exe,2147483648,1,sys", false},
        {"a version that is no number", "player_setup.exe,1,1.5,sys", false},
        {"a version of ten digits", "player_setup.exe,1,1234567890,sys", false},
        {"a name of 51 bytes", name51 + ",1,1,sys", true},
        {"a name of 52 bytes", name52 + ",1,1,sys", false},
        {"a category of 16 bytes", "player_setup.exe,1,1," + std::string(16, 'c'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(ParseComponentLine(c.line).has_value(), c.accepted);
    }
}

TEST(ParseComponentLine, DecodesGbkNamesWhoseTrailByteLooksLikeABackslash) {
    // 0x955C is a GBK character whose second byte is '\\'; it is a plain name all the same.
    auto component = ParseComponentLine("\x95\x5C_setup.exe,10,1,sys");
    ASSERT_TRUE(component);
    // The name comes out as UTF-8, three bytes for the two of GBK. Looking for backslashes in the
    // raw bytes would refuse this line.
    EXPECT_EQ(component->fileName, "\xE6\x98\x9E_setup.exe");
}

TEST(StarredValue, TakesTheTextBetweenTheFirstAndTheLastStar) {
    struct Case {
        const char* line;
        const char* value;
    };
    // In the first row the middle star stays in the value. With a single star the first and the
    // last are the same one, so nothing lies between them.
    const Case cases[] = {
        {"list *http://h/v.asp?a=1&b=*2* old one", "http://h/v.asp?a=1&b=*2"},
        {"*x*", "x"},
        {"one star * only", ""},
        {"no stars", ""},
        {"**", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(updater::StarredValue(c.line), c.value);
    }
}

}  // namespace
