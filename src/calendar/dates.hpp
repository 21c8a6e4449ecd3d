// Dates as three numbers, and the rules of which dates the program takes.
//
// The leap-year rule and the month lengths; real dates and the clock's dates;
// and the tests that decide whether a sobriety date and today's date form a
// pair the program can work with. Their texts are in calendar/date_text.hpp,
// their day numbers in calendar/day_numbers.hpp.
#pragma once

#include <array>
#include <string_view>

namespace daywell::calendar {

// One date as three whole numbers: the one date type of the program, for a
// typed date, the clock's date and every date worked out from them. Not
// necessarily a real date: splitDate fills it from whatever a text holds, and
// validateDates decides; a clock gives only real ones.
struct DateParts {
    int year = 0;
    int month = 0;  // 1 to 12 in a real date
    int day = 0;    // 1 to the month's length in a real date

    friend bool operator==(const DateParts&, const DateParts&) = default;
};

// The lengths of months 1 to 12, February 28. Index 0 is January.
using MonthLengthTable = std::array<int, 12>;

// The month lengths the calendar works with.
inline constexpr MonthLengthTable kMonthLengths = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The Gregorian rule: divisible by 4, except centuries not divisible by 400.
// Any year, negative ones included (the rule is applied to the arithmetic value).
constexpr bool isLeapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// The length of `month` (1 to 12) in `year`: the table's entry, and 29 for
// February of a leap year. Precondition: 1 <= month <= 12 (asserted).
int monthLength(int month, int year);

// The first year the program counts from: no sobriety date or today before
// 1 January 1900 is accepted.
inline constexpr int kFirstYear = 1900;

// Whether a date is real in the Gregorian calendar: a month of 1 to 12 and a
// day of 1 to that month's length in its year. Any year.
bool isRealDate(const DateParts& date);

// The years a clock's date may have.
inline constexpr int kFirstClockYear = 1980;
inline constexpr int kLastClockYear = 2099;

// Whether a date is one the clock may hold, and so one the program counts to:
// a real date with a year from 1980 to 2099. A clock's date outside these
// years (a machine's clock run wild, or never set) is one the user must
// correct before the program works with it.
bool isClockDate(const DateParts& date);

// The pair's tests, in order; the first that fails rejects the pair:
//  1. the sobriety text is exactly 10 characters long;
//  2. the sobriety year is not after today's year;
//  3. the sobriety year and 4. today's year are not below 1900;
//  5. today's month and 6. the sobriety month are 1 to 12;
//  7. the sobriety day and 8. today's day are 1 to the month's length, where
//     29 February of a leap year is allowed for either date.
// Across the two dates only years are compared: a sobriety date later in
// today's year passes here, and computeElapsed answers that it is negative.
bool validateDates(const DateParts& today, const DateParts& sobriety,
                   std::string_view sobrietyText);

// The first of validateDates' tests that rejects the pair, in the same order;
// none when the pair passes them all.
enum class DateFault {
    none,
    sobrietyLength,      // 1
    sobrietyAfterToday,  // 2: the sobriety year after today's
    sobrietyBefore1900,  // 3
    todayBefore1900,     // 4
    todaysMonth,         // 5
    sobrietyMonth,       // 6
    sobrietyDay,         // 7
    todaysDay,           // 8
};
DateFault findDateFault(const DateParts& today, const DateParts& sobriety,
                        std::string_view sobrietyText);

}  // namespace daywell::calendar
