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

bool validateDates(const DateParts& today, const DateParts& sobriety,
                   std::string_view sobrietyText) {
    return sobrietyText.size() == kDateTextLength  // 1
           && sobriety.year <= today.year          // 2
           && sobriety.year >= kFirstYear          // 3
           && today.year >= kFirstYear             // 4
           && monthInRange(today.month)            // 5
           && monthInRange(sobriety.month)         // 6
           && dayInMonth(sobriety)                 // 7
           && dayInMonth(today);                   // 8
}

}  // namespace daywell::calendar
