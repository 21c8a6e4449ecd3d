// Day numbers: dates as counts of days from 1 January 1970, and back.
//
// The days between two dates are a difference, and the date some days on is a
// sum. The one place the program turns dates into days and back: the span's
// total, the milestones and the clock's corrected date all count with these.
#pragma once

#include "calendar/dates.hpp"

namespace daywell::calendar {

// The years whose dates have day numbers here. Far wider than any date the
// program accepts (1900 to 2099, or a clock's date), so that whatever year a
// machine's clock gives stays exact; every intermediate value fits in an int.
inline constexpr int kFirstDayNumberYear = -1'000'000;
inline constexpr int kLastDayNumberYear = 1'000'000;

// The day numbers of 1 January of the first year and 31 December of the last.
inline constexpr int kFirstDayNumber = -365'962'028;
inline constexpr int kLastDayNumber = 364'523'337;

// The day number of a date: 0 for 1 January 1970, 1 for the day after it, -1
// for the day before. Precondition: a real date (isRealDate) of the years
// kFirstDayNumberYear to kLastDayNumberYear.
int dayNumber(const DateParts& date);

// The date of a day number, dayNumber's inverse. Precondition: a number from
// kFirstDayNumber to kLastDayNumber.
DateParts dateOfDayNumber(int number);

}  // namespace daywell::calendar
