/*
 * Checks conversions between wide text, UTF-8 and the ANSI code page, plus an integer-to-text
 * helper. The UTF tables expect output to end at the first unit that cannot be converted, keeping
 * what came before it. The ANSI tests receive owned buffers, where null reports failure.
 */
#include "core/text_convert.h"

#include <climits>
#include <cwchar>
#include <string>

#include <gtest/gtest.h>

TEST(TextConvertUtf, CutsTheTextAtTheFirstIllegalPlace) {
    struct WideCase { std::wstring wide; std::string utf8; };
    // The pair in two elements has to join: 0x10000 + (0x3C << 10) + 0x3A4 = 0x1F3A4, four UTF-8
    // bytes. An embedded NUL also ends the text.
    const WideCase toUtf8[] = {
        {L"K歌\U0001F3A4", "K\xE6\xAD\x8C\xF0\x9F\x8E\xA4"},
        {std::wstring(L"ab") + wchar_t(0xD800), "ab"},                      // lone high surrogate last
        {std::wstring(L"a") + wchar_t(0xDC00) + L"b", "a"},                 // lone low surrogate inside
        {std::wstring(L"a") + wchar_t(0xD83C) + wchar_t(0xDFA4), "a\xF0\x9F\x8E\xA4"},  // UTF-16 pair
        {std::wstring(L"a\0b", 3), "a"},
    };
    for (const WideCase& c : toUtf8) EXPECT_EQ(WideToUtf8String(c.wide), c.utf8);

    struct Utf8Case { std::string utf8; std::wstring wide; };
    // C0 80 is an overlong NUL, ED A0 80 encodes a surrogate, and E6 AD lacks its third byte.
    const Utf8Case toWide[] = {
        {"\xC0\x80", L""},
        {"ab\xED\xA0\x80", L"ab"},
        {"x\xE6\xAD", L"x"},
        {"\xE6\xAD\x8C\xF0\x9F\x8E\xA4", L"歌\U0001F3A4"},
    };
    for (const Utf8Case& c : toWide) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(Utf8ToWideString(c.utf8), c.wide);
    }
}

TEST(TextConvertAnsi, ConvertsBothWaysAndReportsWhatCannotBeRead) {
    auto ansi = WideToAnsiNew(L"歌a\U0001F3A4");
    ASSERT_NE(ansi, nullptr);
    // The literal is split because an "a" right after \xE8 would be read as another hex digit.
    EXPECT_STREQ(ansi.get(), "\xB8\xE8" "a?");   // the code page has no emoji
    EXPECT_EQ(WideToAnsiNew(nullptr), nullptr);

    auto wide = AnsiToWideNew("\xB8\xE8" "a");
    ASSERT_NE(wide, nullptr);
    EXPECT_STREQ(wide.get(), L"歌a");
    EXPECT_EQ(AnsiToWideNew("ok\xB8"), nullptr);   // cut-off double-byte character
    EXPECT_EQ(AnsiToWideNew(nullptr), nullptr);
}

TEST(TextConvertAnsi, FillsACapacityAskedForFirstAndCutsASmallerOne) {
    const char* text = "\xB8\xE8" "12";
    const int needed = AnsiToWideCount(text);
    EXPECT_EQ(needed, 4);   // three characters and the NUL

    auto full = AnsiToWideLen(needed, text);
    ASSERT_NE(full, nullptr);
    EXPECT_STREQ(full.get(), L"歌12");

    // The capacity includes the NUL, so 2 leaves room for one character.
    auto cut = AnsiToWideLen(2, text);
    ASSERT_NE(cut, nullptr);
    EXPECT_STREQ(cut.get(), L"歌");

    EXPECT_EQ(AnsiToWideLen(0, text), nullptr);
    EXPECT_EQ(AnsiToWideCount("\xB8"), 0);
    // Unreadable text counts as 0, yet the sized call still returns a buffer, holding an empty
    // string.
    auto invalid = AnsiToWideLen(3, "\xB8");
    ASSERT_NE(invalid, nullptr);
    EXPECT_EQ(invalid[0], L'\0');
}

TEST(IntToDecString, WritesPositiveNumbersAndNothingForZeroOrBelow) {
    struct Case { int value; const char* text; };
    const Case cases[] = {{7, "7"}, {120, "120"}, {INT_MAX, "2147483647"}, {0, ""}, {-5, ""}, {INT_MIN, ""}};
    for (const Case& c : cases) EXPECT_EQ(IntToDecString(c.value), c.text) << c.value;
}
