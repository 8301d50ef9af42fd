/*
 * Checks the Base64 encoder and decoder against fixed pairs and then against each other. The
 * encoder has to pad to whole groups of four symbols, while the decoder is lenient: it takes text
 * without padding and keeps what it read before the first character it does not know.
 */
#include "core/base64.h"

#include <gtest/gtest.h>

#include <string>

TEST(Base64Encode, PadsTheLastGroupAndEncodesNothingAsEmpty) {
    struct Case { std::string data; std::string text; };
    const Case cases[] = {
        {"", ""},
        {"a", "YQ=="},
        {"ab", "YWI="},
        {"abc", "YWJj"},
        {"abcd", "YWJjZA=="},
        {std::string("\x00\xFF\xFE", 3), "AP/+"},
        {std::string("\xFB\xEF\xBE", 3), "++++"},
        {std::string("\xFF\xFF\xFF", 3), "////"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Base64Encode(c.data.data(), c.data.size()), c.text);
    }
}

TEST(Base64Decode, StopsAtPaddingOrTheFirstForeignCharacter) {
    struct Case { const char* text; std::string data; };
    // In "YR==" the symbols stand for 24 and 17: 24 * 4 + 17 / 16 gives 97, which is 'a', and the
    // low four bits of 17 are dropped. "YQ" with 16 therefore decodes to the same byte.
    const Case cases[] = {
        {"YQ==", "a"},
        {"YQ", "a"},                   // padding is optional
        {"Y", ""},                     // one symbol is not a byte
        {"YWJj\nYQ==", "abc"},         // a line break ends the text
        {"=YWJj", ""},
        {" YWJj", ""},
        {"YR==", "a"},                 // unused low bits are ignored
        {"YWI=YWJj", "ab"},            // nothing after the first '=' counts
        {"YWJjZA", "abcd"},
        {"YWJjZGU", "abcde"},
        {"AP/+", std::string("\x00\xFF\xFE", 3)},
        {"", ""},
        {"!!!!", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Base64Decode(c.text), c.data);
    }
}

TEST(Base64, RoundTripsEveryByteValueAtEveryGroupRemainder) {
    std::string data;
    for (int i = 0; i < 256; ++i) data.push_back(static_cast<char>(i));
    // The lengths leave remainders 0, 1 and 2 both for tiny and for long input, and only 256
    // includes the byte 255. For 254 bytes the text has (254 + 2) / 3 * 4 = 340 symbols.
    for (size_t length : {size_t(0), size_t(1), size_t(2), size_t(3), size_t(254), size_t(255), size_t(256)}) {
        SCOPED_TRACE(length);
        std::string part = data.substr(0, length);
        std::string text = Base64Encode(part.data(), part.size());
        EXPECT_EQ(text.size(), (length + 2) / 3 * 4);
        EXPECT_EQ(Base64Decode(text), part);
    }
}
