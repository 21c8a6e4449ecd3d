#include "calendar/dates.hpp"

#include <cassert>

namespace daywell::calendar {

namespace {

constexpr int kSaturation = 999'999'999;
constexpr int kFirstYear = 1900;
constexpr std::size_t kDateTextLength = 10;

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

int leadingNumber(std::string_view piece) {
    std::size_t at = 0;
    while (at < piece.size() && (piece[at] == ' ' || piece[at] == '\t' || piece[at] == '\n')) {
        ++at;
    }
    bool negative = false;
    if (at < piece.size() && (piece[at] == '+' || piece[at] == '-')) {
        negative = piece[at] == '-';
        ++at;
    }
    int value = 0;
    for (; at < piece.size() && piece[at] >= '0' && piece[at] <= '9'; ++at) {
        const int digit = piece[at] - '0';
        value = value > (kSaturation - digit) / 10 ? kSaturation : value * 10 + digit;
    }
    return negative ? -value : value;
}

DateParts splitDate(std::string_view text) {
    const std::string_view month = text.substr(0, 2);
    const std::string_view day = text.size() > 3 ? text.substr(3, 2) : std::string_view{};
    const std::string_view year = text.size() > 4 ? text.substr(text.size() - 4) : text;
    return DateParts{leadingNumber(year), leadingNumber(month), leadingNumber(day)};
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
