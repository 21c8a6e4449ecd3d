#include "calendar/elapsed.hpp"

#include <cassert>

namespace daywell::calendar {

std::optional<ElapsedSpan> computeElapsed(const DateParts& today, const DateParts& sobriety) {
    assert(today.month >= 1 && today.month <= 12 && sobriety.month >= 1 && sobriety.month <= 12);
    const int ty = today.year, tm = today.month, td = today.day;
    const int sy = sobriety.year, sm = sobriety.month, sd = sobriety.day;

    // Leap days of the whole years after the sobriety year up to today's year;
    // today's own 29 February, once reached, is counted in todayDayOfYear.
    int leapDays = 0;
    for (int year = ty; year >= sy + 1; --year) {
        leapDays += isLeapYear(year) ? 1 : 0;
    }
    if (isLeapYear(ty)) {
        leapDays -= 1;
    }
    // -1 when both dates lie in one year: fullYearDays then takes that year off,
    // since todayDayOfYear and sobrietyRestOfYear cover it once and the span twice.
    const int yearsBetween = ty - sy - 1;
    const int fullYearDays = 365 * yearsBetween + leapDays;

    int months = 0;
    int todayDayOfYear = 0;
    for (int month = tm - 1; month >= 1; --month) {
        todayDayOfYear += monthLength(month, ty);
        ++months;
    }
    todayDayOfYear += td;

    const int sobrietyMonthLength = monthLength(sm, sy);
    int sobrietyRestOfYear = 0;
    for (int month = sm + 1; month <= 12; ++month) {
        sobrietyRestOfYear += monthLength(month, sy);
        ++months;
    }
    sobrietyRestOfYear += sobrietyMonthLength - sd + 1;

    ElapsedSpan span;
    span.totalDays = todayDayOfYear + fullYearDays + sobrietyRestOfYear;
    span.days = sobrietyMonthLength + td - sd + 1;
    span.years = yearsBetween;
    if (span.days >= sobrietyMonthLength) {
        ++months;
        span.days -= sobrietyMonthLength;
    }
    if (months >= 12) {
        months -= 12;
        ++span.years;
    }
    span.months = months;

    // A sobriety date after today: negative years, or (the day after today in
    // the same month) a span of no days at all.
    if (span.years < 0 || span.months < 0 || span.days < 0 || span.totalDays < 1) {
        return std::nullopt;
    }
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
