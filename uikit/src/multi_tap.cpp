/*
 * Turns digit presses into letters as on a phone keypad. A new press types the digit itself; quick
 * repeats replace it with the next entry of that key's string.
 */
#include "uikit/multi_tap.h"

void MultiTap::SetKeyMap(const std::array<std::wstring, 10>& map) {
    m_map = map;
    m_lastDigit = -1;
    m_currentDigit = 0;
    m_index = 0;
}

void MultiTap::Restart() {
    m_lastDigit = -1;
    m_currentDigit = 0;
}

MultiTap::Step MultiTap::OnCharacter(wchar_t character, std::uint32_t tickMs) {
    if (character < L'0' || character > L'9') {
        m_lastDigit = -1;
        return {Step::kType, character};
    }
    const int digit = int(character - L'0');
    m_currentDigit = digit;
    Step step{Step::kType, character};
    const std::wstring& letters = m_map[std::size_t(digit)];
    if (digit == m_lastDigit) {
        if (letters.size() >= 2) {
            // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to
            // 0x10 is 32 ms.
            if (std::uint32_t(tickMs - m_lastPressMs) < kCycleMs) {
                // For "2abc", quick presses give 2, a, b, c and then 2 again, as (3 + 1) % 4 is 0.
                m_index = (m_index + 1) % letters.size();
                step = {Step::kReplace, letters[m_index]};
            } else {
                m_index = 0;
            }
        }
    } else {
        m_lastDigit = digit;
        m_index = 0;
    }
    m_lastPressMs = tickMs;
    return step;
}

const std::array<std::wstring, 10>& PhoneKeyMap() {
    static const std::array<std::wstring, 10> map = {L"0",    L"1",   L"2abc",  L"3def", L"4ghi",
                                                     L"5jkl", L"6mno", L"7pqrs", L"8tuv", L"9wxyz"};
    return map;
}
