// The date rules as the tests and fuzzers expect them, worked out with the
// standard library (std::from_chars for numbers, std::chrono for real dates)
// rather than with the program's own code, which they check.
#pragma once

#include <optional>
#include <string_view>

#include "calendar/dates.hpp"

namespace daywell::testing {

// The whole number a piece of text begins with, as calendar::leadingNumber
// promises it: spaces, tabs and line feeds skipped, one optional sign, the
// decimal digits; none give 0; magnitudes beyond 999,999,999 saturate there.
long long expectedLeadingNumber(std::string_view piece);

// Whether year/month/day is a real date of the proleptic Gregorian calendar.
bool isRealDate(long long year, long long month, long long day);

// The date a typed correction of today's date sets on the clock, or nothing:
// month digits from the first character, one optional "-" or "/", day digits,
// one optional "-" or "/", year digits, the rest ignored; month and day below
// 256; a year below 256 has 1900 added; a real date from 1980 to 2099.
std::optional<calendar::DateParts> expectedClockDate(std::string_view text);

}  // namespace daywell::testing
