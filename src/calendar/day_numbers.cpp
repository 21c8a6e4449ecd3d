#include "calendar/day_numbers.hpp"

#include <cassert>

namespace daywell::calendar {

namespace {

// Both directions are Howard Hinnant's days_from_civil and civil_from_days,
// from his "chrono-Compatible Low-Level Date Algorithms". They count in eras
// of 400 years, which hold 146,097 days and repeat exactly, with each year
// taken from 1 March: a leap day is then the last day of its year, and the
// months from March on follow a fixed pattern of 153 days for every five of
// them. Constant time, whatever the year.
constexpr int kDaysInEra = 146'097;
constexpr int kYearsInEra = 400;
// 1 January 1970 counted from 1 March of the year 0, the start of an era.
constexpr int kEpochFromEraStart = 719'468;

// Division rounding towards minus infinity, for the eras before the year 0.
// Precondition: divisor > 0.
int floorDivide(int value, int divisor) {
    return (value >= 0 ? value : value - (divisor - 1)) / divisor;
}

// The first day of month `march` (0 for March to 11 for February) within a
// year taken from 1 March, and back: the month a day of that year falls in.
int monthStartInYear(int march) {
    return (153 * march + 2) / 5;
}
int monthOfDayInYear(int dayOfYear) {
    return (5 * dayOfYear + 2) / 153;
}

}  // namespace

// days_from_civil.
int dayNumber(const DateParts& date) {
    assert(isRealDate(date) && date.year >= kFirstDayNumberYear && date.year <= kLastDayNumberYear);
    const int year = date.year - (date.month <= 2 ? 1 : 0);  // the year from 1 March
    const int era = floorDivide(year, kYearsInEra);
    const int yearOfEra = year - era * kYearsInEra;  // 0 to 399
    const int march = date.month <= 2 ? date.month + 9 : date.month - 3;
    const int dayOfYear = monthStartInYear(march) + date.day - 1;  // 0 to 365
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * kDaysInEra + dayOfEra - kEpochFromEraStart;
}

// civil_from_days.
DateParts dateOfDayNumber(int number) {
    assert(number >= kFirstDayNumber && number <= kLastDayNumber);
    const int fromEraStart = number + kEpochFromEraStart;
    const int era = floorDivide(fromEraStart, kDaysInEra);
    const int dayOfEra = fromEraStart - era * kDaysInEra;  // 0 to 146,096
    // The years before the day: 365 days each, less the leap days a whole
    // 4, 100 and 400 years hold (the last day of an era is the 400th year's).
    const int yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / (kDaysInEra - 1)) / 365;
    const int dayOfYear = dayOfEra - (yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100);
    const int march = monthOfDayInYear(dayOfYear);  // March 0 to February 11
    const int day = dayOfYear - monthStartInYear(march) + 1;
    const int month = march < 10 ? march + 3 : march - 9;
    return DateParts{era * kYearsInEra + yearOfEra + (month <= 2 ? 1 : 0), month, day};
}

}  // namespace daywell::calendar
