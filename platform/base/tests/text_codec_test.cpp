/*
 * Tests the conversions between wide text and UTF-8, UTF-16 little-endian and the ANSI code page.
 * The Unicode conversions stop at the first illegal place and keep what came before, while
 * WideToAnsi puts '?' for what it cannot hold and goes on.
 */
#include "karvo/text_codec.h"

#include <gtest/gtest.h>

using namespace karvo;

TEST(TextCodecUtf8, RoundTripsChineseAndAstralText) {
    const std::wstring text = L"K歌\U0001F3A4!";
    const std::string utf8 = WideToUtf8(text);
    EXPECT_EQ(utf8, "K\xE6\xAD\x8C\xF0\x9F\x8E\xA4!");
    EXPECT_EQ(Utf8ToWide(utf8), text);
}

TEST(TextCodecUtf8, StopsAtTheFirstIllegalPlace) {
    struct Case { std::wstring wide; std::string utf8; };
    // The pair in the last case joins as 0x10000 + (0x3C << 10) + 0x3A4 = 0x1F3A4, which takes
    // four UTF-8 bytes.
    const Case wideCases[] = {
        {std::wstring(L"ab") + wchar_t(0xD800), "ab"},                     // lone high surrogate last
        {std::wstring(L"a") + wchar_t(0xDC00) + L"b", "a"},                // lone low surrogate
        {std::wstring(L"a") + wchar_t(0x110000) + L"b", "a"},              // past U+10FFFF
        {std::wstring(L"a") + wchar_t(0xD83C) + wchar_t(0xDFA4), "a\xF0\x9F\x8E\xA4"},  // a UTF-16 pair is joined
    };
    for (const Case& c : wideCases) EXPECT_EQ(WideToUtf8(c.wide), c.utf8);

    struct Back { std::string utf8; std::wstring wide; };
    // F4 90 80 80 would decode to 0x110000, one past the last code point. In the last case the
    // valid 'z' after the bad byte is dropped too.
    const Back utf8Cases[] = {
        {"\xC0\x80", L""},              // overlong
        {"ab\xED\xA0\x80", L"ab"},      // encoded surrogate
        {"a\xE6\xAD", L"a"},            // cut off
        {"a\xF4\x90\x80\x80", L"a"},    // past U+10FFFF
        {"a\xFFz", L"a"},
    };
    for (const Back& c : utf8Cases) EXPECT_EQ(Utf8ToWide(c.utf8), c.wide) << c.utf8;
}

TEST(TextCodecUtf16, WritesLittleEndianUnitsAndSurrogatePairs) {
    const std::string bytes = WideToUtf16Le(L"A歌\U0001F3A4");
    // 歌 is U+6B4C, low byte first. U+1F3A4 less 0x10000 is 0xF3A4; its upper ten bits, 0x3C, give
    // D83C and its lower ten, 0x3A4, give DFA4.
    EXPECT_EQ(bytes, std::string("A\0\x4C\x6B\x3C\xD8\xA4\xDF", 8));
    EXPECT_EQ(Utf16LeToWide(bytes), L"A歌\U0001F3A4");
    EXPECT_EQ(Utf16LeToWide(std::string("A\0\x00\xDC", 4)), L"A");   // lone low surrogate ends the text
}

TEST(TextCodecAnsi, ConvertsGbkAndReplacesWhatItCannotHold) {
    struct Case { std::wstring wide; std::string ansi; };
    // One '?' stands for one character, so two emoji in a row give two. The literal is split
    // before "a" because the \xE8 escape would otherwise take the 'a' as another hex digit.
    const Case cases[] = {
        {L"歌a", "\xB8\xE8" "a"},
        {L"x\U0001F3A4y", "x?y"},
        {L"\U0001F3A4\U0001F3A4歌\U0001F3A4", "??\xB8\xE8?"},                 // first, in a row, last
        {std::wstring(L"a") + wchar_t(0xD800) + L"b", "a?b"},                  // a lone surrogate
        {std::wstring(L"a") + wchar_t(0x110000) + L"b", "a?b"},                // past U+10FFFF
        {std::wstring(L"ab\0c", 4), "ab"},                                     // ends at U+0000
        {L"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(WideToAnsi(c.wide), c.ansi) << c.ansi;
    std::wstring wide;
    ASSERT_TRUE(AnsiToWide("\xB8\xE8" "a", wide));
    EXPECT_EQ(wide, L"歌a");
    // B8 opens a two-byte character whose second byte is missing, so the conversion fails as a
    // whole.
    EXPECT_FALSE(AnsiToWide("\xB8", wide));
}
