/*
 * Tests that percent-encoding leaves just the unreserved characters alone and that a member key
 * cannot break out of its query value.
 */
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

TEST(MemberPageAddress, TheKeyStaysTheOneValueOfTheQuery) {
    EXPECT_EQ(karvo::MemberPageAddress(L"https://k.example/pay.aspx", L"k1"), L"https://k.example/pay.aspx?secretkey=k1");
    // Unencoded, '&' would start a second parameter and '#' a fragment. 歌 is encoded as its three
    // UTF-8 bytes.
    EXPECT_EQ(karvo::MemberPageAddress(L"https://k.example/pay.aspx", L"k&page=x#y 歌"),
              L"https://k.example/pay.aspx?secretkey=k%26page%3Dx%23y%20%E6%AD%8C");
}

}  // namespace
