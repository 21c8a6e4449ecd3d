#include "calendar/elapsed.hpp"

#include <cassert>

#include "calendar/day_numbers.hpp"

namespace daywell::calendar {

std::optional<ElapsedSpan> computeElapsed(const DateParts& today, const DateParts& sobriety) {
    assert(today.month >= 1 && today.month <= 12 && sobriety.month >= 1 && sobriety.month <= 12);
    const int sobrietyMonthLength = monthLength(sobriety.month, sobriety.year);

    ElapsedSpan span;
    span.totalDays = dayNumber(today) - dayNumber(sobriety) + 1;
    if (span.totalDays < 1) {
        return std::nullopt;  // the sobriety date is after today
    }
    // Counted first as the whole years between the two years, the months left
    // in the sobriety year after its month and those of today's year before
    // its month, and the days of the sobriety month from the sobriety day on
    // together with today's days; then the days carried into a month when they
    // reach the sobriety month's length, and the months into a year at 12.
    span.years = today.year - sobriety.year - 1;
    int months = (12 - sobriety.month) + (today.month - 1);
    span.days = sobrietyMonthLength - sobriety.day + 1 + today.day;
    if (span.days >= sobrietyMonthLength) {
        ++months;
        span.days -= sobrietyMonthLength;
    }
    if (months >= 12) {
        months -= 12;
        ++span.years;
    }
    span.months = months;
    return span;
}

Totals totalsOf(const ElapsedSpan& span) {
    Totals totals;
    totals.days = span.totalDays;
    totals.hours = totals.days * 24;
    totals.minutes = totals.hours * 60;
    totals.seconds = totals.minutes * 60;
    return totals;
}

}  // namespace daywell::calendar
