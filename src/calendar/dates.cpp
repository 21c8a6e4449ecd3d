/*
 * Judges dates by the Gregorian rules: real or not, within the clock's years or not, and fit or
 * not as a pair of sobriety date and today. Small month and day tests underlie these answers. The
 * pair check stops at its first failure and names it; the yes-or-no form merely compares that
 * result with none.
 */
#include "calendar/dates.hpp"

#include <cassert>

#include "calendar/date_text.hpp"

namespace daywell::calendar {

namespace {

bool isFebruary29(const DateParts& date) {
    return date.month == 2 && date.day == 29 && isLeapYear(date.year);
}

// Precondition: 1 <= date.month <= 12 (validateDates tests the month first).
bool dayInMonth(const DateParts& date) {
    // The table gives February 28 days, so the leap day is let in separately: 29 February 2000
    // passes, while in 1900 it fails as 29 > 28.
    return isFebruary29(date) || (date.day >= 1 && date.day <= kMonthLengths[date.month - 1]);
}

bool monthInRange(int month) {
    return month >= 1 && month <= 12;
}

}  // namespace

int monthLength(int month, int year) {
    assert(monthInRange(month));
    if (month == 2 && isLeapYear(year)) {
        return 29;
    }
    return kMonthLengths[month - 1];
}

bool isRealDate(const DateParts& date) {
    return monthInRange(date.month) && dayInMonth(date);
}

bool isClockDate(const DateParts& date) {
    return date.year >= kFirstClockYear && date.year <= kLastClockYear && isRealDate(date);
}

bool validateDates(const DateParts& today, const DateParts& sobriety,
                   std::string_view sobrietyText) {
    return findDateFault(today, sobriety, sobrietyText) == DateFault::none;
}

DateFault findDateFault(const DateParts& today, const DateParts& sobriety,
                        std::string_view sobrietyText) {
    if (sobrietyText.size() != kDateTextLength) {
        return DateFault::sobrietyLength;
    }
    if (sobriety.year > today.year) {
        return DateFault::sobrietyAfterToday;
    }
    if (sobriety.year < kFirstYear) {
        return DateFault::sobrietyBefore1900;
    }
    if (today.year < kFirstYear) {
        return DateFault::todayBefore1900;
    }
    // Both months come before either day, because dayInMonth indexes the table with month - 1.
    if (!monthInRange(today.month)) {
        return DateFault::todaysMonth;
    }
    if (!monthInRange(sobriety.month)) {
        return DateFault::sobrietyMonth;
    }
    if (!dayInMonth(sobriety)) {
        return DateFault::sobrietyDay;
    }
    // Reached only with a good sobriety day, so when both days are wrong the sobriety day is
    // reported.
    if (!dayInMonth(today)) {
        return DateFault::todaysDay;
    }
    return DateFault::none;
}

}  // namespace daywell::calendar
