// Multi-tap entry from digit keys, as a remote control's number pad types letters: the same
// digit pressed again within half a second cycles the last character through that digit's
// letters ("2abc": 2, a, b, c, 2, ...).
#pragma once

#include <array>
#include <cstdint>
#include <string>

class MultiTap {
public:
    static constexpr std::uint32_t kCycleMs = 500;

    struct Step {
        enum Kind { kType, kReplace } kind;   // type the character, or replace the one before the caret
        wchar_t character;
    };

    // Replaces the map and forgets the last digit.
    void SetKeyMap(const std::array<std::wstring, 10>& map);
    // Forgets the last digit (the edit got the focus).
    void Restart();
    // What a typed character does at the tick (ms, wrapping at 32 bits).
    Step OnCharacter(wchar_t character, std::uint32_t tickMs);

private:
    std::array<std::wstring, 10> m_map;
    int m_lastDigit = -1;
    int m_currentDigit = 0;
    std::size_t m_index = 0;
    std::uint32_t m_lastPressMs = 0;
};

// The login dialog's map: each digit, then its letters.
const std::array<std::wstring, 10>& PhoneKeyMap();
