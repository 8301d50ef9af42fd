/*
 * Checks how repeated presses of a phone key cycle one character through a digit and its letters,
 * using made-up tick counts in place of real waits. MultiTap only answers whether to type or to
 * replace; the text itself belongs to the caller, here Typed.
 */
#include "uikit/multi_tap.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Types keys into a text with the caret at its end, as the edit does with each step.
std::wstring Typed(const std::vector<std::pair<wchar_t, std::uint32_t>>& keys) {
    MultiTap tap;
    tap.SetKeyMap(PhoneKeyMap());
    std::wstring text;
    for (const auto& [key, tick] : keys) {
        const MultiTap::Step step = tap.OnCharacter(key, tick);
        if (step.kind == MultiTap::Step::kType) {
            text += step.character;
        } else if (!text.empty()) {
            // back() on an empty string is undefined, hence the check before it.
            text.back() = step.character;
        }
    }
    return text;
}

TEST(MultiTap, CyclesTheLastCharacterThroughTheDigitsLettersWithinHalfASecond) {
    struct Case {
        const char* name;
        std::vector<std::pair<wchar_t, std::uint32_t>> keys;
        const wchar_t* text;
    };
    // A repeat must come less than 500 ms after the last press: 1700 - 1200 = 500 already starts a
    // new digit. Across the wrap, unsigned subtraction gives 0x40 - 0xFFFFFF00 = 0x140, or 320 ms,
    // so 9 still turns into w.
    const Case cases[] = {
        {"three quick 2s", {{L'2', 1000}, {L'2', 1200}, {L'2', 1400}}, L"b"},
        {"a pause starts a new digit", {{L'2', 1000}, {L'2', 1200}, {L'2', 1700}}, L"a2"},
        {"two digits", {{L'2', 1000}, {L'3', 1100}}, L"23"},
        {"a one-character text never cycles", {{L'0', 1000}, {L'0', 1100}, {L'0', 1200}}, L"000"},
        {"past the last letter to the digit",
         {{L'2', 10}, {L'2', 20}, {L'2', 30}, {L'2', 40}, {L'2', 50}}, L"2"},
        {"a letter in between breaks the cycle", {{L'7', 10}, {L'x', 20}, {L'7', 30}}, L"7x7"},
        {"the tick count wraps", {{L'9', 0xFFFFFF00u}, {L'9', 0x40}}, L"w"},
        {"exactly 500 ms is a new press", {{L'5', 0}, {L'5', 500}}, L"55"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Typed(c.keys), c.text);
    }
}

TEST(MultiTap, RestartingForgetsTheLastDigit) {
    MultiTap tap;
    tap.SetKeyMap(PhoneKeyMap());
    EXPECT_EQ(tap.OnCharacter(L'4', 0).kind, MultiTap::Step::kType);
    tap.Restart();
    // Only 10 ms after the first 4, this press would replace it had Restart not cleared the last
    // digit. The key map survives, since the next press finds g.
    EXPECT_EQ(tap.OnCharacter(L'4', 10).kind, MultiTap::Step::kType);
    const MultiTap::Step letter = tap.OnCharacter(L'4', 20);
    EXPECT_EQ(letter.kind, MultiTap::Step::kReplace);
    EXPECT_EQ(letter.character, L'g');
}

}  // namespace
