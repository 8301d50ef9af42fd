#include "lobby/account_dates.h"

#include <cstdio>
#include <ctime>
#include <cwchar>
#include <cwctype>
#include <vector>

namespace lobby {
namespace {

// A text's digits at fixed places as a number; -1 when one of them is no digit.
int DigitsAt(const std::wstring& text, std::size_t first, std::size_t count) {
    int value = 0;
    for (std::size_t at = first; at < first + count; ++at) {
        if (at >= text.size() || text[at] < L'0' || text[at] > L'9') return -1;
        value = value * 10 + (text[at] - L'0');
    }
    return value;
}

// Local midnight (or the given time) of a calendar day; the system decides daylight saving.
std::int64_t LocalTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    parts.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&parts));
}

std::wstring DayText(std::int64_t time) {
    const std::time_t moment = static_cast<std::time_t>(time);
    std::tm parts{};
    localtime_r(&moment, &parts);
    wchar_t text[16];
    std::swprintf(text, std::size(text), L"%04d.%02d.%02d", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
    return text;
}

// The runs of digits of a text, in order.
std::vector<int> NumbersOf(const std::wstring& text) {
    std::vector<int> numbers;
    for (std::size_t at = 0; at < text.size();) {
        if (!std::iswdigit(static_cast<wint_t>(text[at]))) {
            ++at;
            continue;
        }
        long value = 0;
        std::size_t digits = 0;
        for (; at < text.size() && std::iswdigit(static_cast<wint_t>(text[at])); ++at, ++digits) {
            if (value < 100000) value = value * 10 + (text[at] - L'0');
        }
        numbers.push_back(static_cast<int>(value));
    }
    return numbers;
}

}  // namespace

int DaysInMonth(int month, int year) {
    switch (month) {
    case 2: return (year % 400 == 0 || (year % 4 == 0 && year % 100 != 0)) ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11: return 30;
    default: return 31;
    }
}

std::optional<MembershipPeriod> PeriodOfStartDate(const std::wstring& startDate) {
    if (startDate.size() < 10) return std::nullopt;
    const int year = DigitsAt(startDate, 0, 4);
    const int month = DigitsAt(startDate, 5, 2);
    const int day = DigitsAt(startDate, 8, 2);
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
    MembershipPeriod period;
    period.start = LocalTime(year, month, day);
    // Counted in calendar days, not in 86,400-second steps, which end on the day before
    // in a month where the clocks go back.
    const std::int64_t last = LocalTime(year, month, day + DaysInMonth(month, year) - 1);
    period.text = DayText(period.start) + L"-" + DayText(last);
    return period;
}

std::int64_t LocalTimeOfText(const std::wstring& text) {
    const std::vector<int> numbers = NumbersOf(text);
    if (numbers.size() < 3) return 0;
    const int year = numbers[0];
    const int month = numbers[1];
    const int day = numbers[2];
    const int hour = numbers.size() > 3 ? numbers[3] : 0;
    const int minute = numbers.size() > 4 ? numbers[4] : 0;
    const int second = numbers.size() > 5 ? numbers[5] : 0;
    if (year < 1900 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(month, year) ||
        hour > 23 || minute > 59 || second > 59) {
        return 0;
    }
    return LocalTime(year, month, day, hour, minute, second);
}

}  // namespace lobby
