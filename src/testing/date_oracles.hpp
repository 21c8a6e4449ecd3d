// The date rules as the tests and fuzzers expect them, worked out with the
// standard library (std::from_chars for numbers, std::chrono for real dates)
// rather than with the program's own code, which they check.
#pragma once

#include <optional>
#include <string_view>

#include "calendar/dates.hpp"
#include "calendar/elapsed.hpp"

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

// The date a text given to --print or --today names, or nothing: either ten
// characters of the ISO form (digits, "-" as the fifth and eighth), or ten of
// the sobriety field's characters read as month, day and year from the
// characters 1-2, 4-5 and 7-10; a real date from 1900 on.
std::optional<calendar::DateParts> expectedDateText(std::string_view text);

// The sober span of two real dates, the sobriety date not after today: the
// total is std::chrono's count of days between them plus one. The years,
// months and days: when today's day is at least the sobriety day minus one,
// the days are today's day less the sobriety day plus one and the months and
// years the plain differences, with 12 months borrowed from the years when
// today's month is before the sobriety month. Otherwise one more month is
// borrowed and the days are measured with the length of the sobriety month in
// the sobriety year.
calendar::ElapsedSpan expectedSpan(const calendar::DateParts& sobriety,
                                   const calendar::DateParts& today);

}  // namespace daywell::testing
