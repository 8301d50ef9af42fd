// Time texts sent by the room server and peers ("2012-05-06 07:08:09.123" and the like):
// seven decimal numbers, read as local time.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// Year, month, day, hour, minute, second, millisecond: the first seven runs of digits,
// whatever lies between them; a year below 100 means 2000 + year. None when fewer than
// seven numbers are there or one of them does not fit an int.
std::optional<std::array<int, 7>> ParseTimeText(const std::string& text);

// Seconds since 1970 of the text read as local time (daylight saving decided by the
// library) and its milliseconds. 0, or -1 with the outputs untouched when the text is
// not a time, a number overflows, the milliseconds are not below 1000 or the date
// cannot be represented.
int TimeTextToSeconds(const std::string& text, int64_t* seconds, int* milliseconds);
