#include "karvo/url_text.h"

#include <gtest/gtest.h>

namespace {

TEST(PercentEncode, KeepsOnlyTheUnreservedCharacters) {
    const struct {
        std::string text;
        std::string encoded;
    } cases[] = {
        {"Az09-._~", "Az09-._~"},
        {"a b&c=d?e#f/g+h%", "a%20b%26c%3Dd%3Fe%23f%2Fg%2Bh%25"},
        {"\xE6\x98\x9E", "%E6%98%9E"},
        {std::string("\0\r\n", 3), "%00%0D%0A"},
    };
    for (const auto& c : cases) EXPECT_EQ(karvo::PercentEncode(c.text), c.encoded) << c.text;
}

}  // namespace
