// The dates of the account answers: the membership period from its start date, and the
// times of a service pause notice, as local times in seconds since 1970.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lobby {

// 28 or 29 for February (leap years by the Gregorian rule), 30 for April, June,
// September and November, 31 otherwise (month 1 to 12).
int DaysInMonth(int month, int year);

struct MembershipPeriod {
    std::int64_t start = 0;   // local midnight of the first day
    std::wstring text;        // "2012.03.01-2012.03.31"
};

// The period of a STARTDATE: characters 0-3, 5-6 and 8-9 are year, month and day (any
// separators); empty when the text is shorter than 10 characters or the date is not one
// (a year before 1900, a month outside 1 to 12, a day outside 1 to 31).
std::optional<MembershipPeriod> PeriodOfStartDate(const std::wstring& startDate);

// A notice's date and time ("2012-02-01 08:30:00", "2012/2/1 8:30", "2012-02-01") as a
// local time; 0 for a text that is no date or a year before 1900.
std::int64_t LocalTimeOfText(const std::wstring& text);

}  // namespace lobby
