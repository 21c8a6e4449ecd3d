// The sober span between an accepted pair of dates.
//
// Whole years, months and days, and the total number of days with both dates
// counted.
#pragma once

#include <cstdint>
#include <optional>

#include "calendar/dates.hpp"

namespace daywell::calendar {

struct ElapsedSpan {
    int years = 0;
    int months = 0;     // 0 to 11
    int days = 0;       // 0 to 31: measured against the sobriety month's length
    int totalDays = 0;  // days from the sobriety date to today, both counted: at least 1

    friend bool operator==(const ElapsedSpan&, const ElapsedSpan&) = default;
};

// The span from `sobriety` to `today`, or nothing when the sobriety date lies
// after today (the driver then starts over without a sound).
// Precondition: validateDates accepted the pair (months 1 to 12, asserted).
//
// The total is the difference of the two day numbers (calendar/day_numbers.hpp)
// plus one. The years, months and days are the plain differences when today's
// day is at least the sobriety day minus one, and otherwise borrow one month
// measured with the length of the sobriety month in the sobriety year; 12
// months are borrowed from the years when today's month is then before the
// sobriety month. On the sobriety date itself the span is 0 years, 0 months,
// 1 day, a total of 1.
std::optional<ElapsedSpan> computeElapsed(const DateParts& today, const DateParts& sobriety);

}  // namespace daywell::calendar

namespace daywell::calendar {

// The span's total as days, hours, minutes and seconds: exact 64-bit products
// of totalDays (24, 60 and 60), which no date pair the program accepts comes
// near to overflowing.
struct Totals {
    std::int64_t days = 0;
    std::int64_t hours = 0;
    std::int64_t minutes = 0;
    std::int64_t seconds = 0;
};
Totals totalsOf(const ElapsedSpan& span);

}  // namespace daywell::calendar
