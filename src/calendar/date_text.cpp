/*
 * Turns ten-character date texts into year, month and day, and back, in the MM-DD-YYYY and
 * YYYY-MM-DD forms. A reader settles the form first, then cuts the text at fixed places and hands
 * each piece to leadingNumber. readIsoDate and readDateText pass the parts on through countedDate,
 * which drops unreal dates and those before kFirstYear, while dateTextParts returns them
 * unchecked. isoDateKey applies readIsoDate's rules on a path of its own, so a changed rule must
 * change in both.
 */
#include "calendar/date_text.hpp"

#include <cassert>
#include <cstdio>

namespace daywell::calendar {

namespace {

constexpr int kSaturation = 999'999'999;
// Where the ISO form's separators stand, counted from 0.
constexpr std::size_t kIsoMonthAt = 5;
// The month's and the day's first digits stand at these two places; each dash is one place before,
// at 4 and 7.
constexpr std::size_t kIsoDayAt = 8;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isCountedDate(const DateParts& date) {
    return date.year >= kFirstYear && isRealDate(date);
}

std::optional<DateParts> countedDate(const DateParts& date) {
    if (!isCountedDate(date)) {
        return std::nullopt;
    }
    return date;
}

}  // namespace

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
    for (; at < piece.size() && isDigit(piece[at]); ++at) {
        const int digit = piece[at] - '0';
        // Tested before multiplying, so the int cannot overflow: 99,999,999 followed by 9 gives
        // 999,999,999, while 100,000,000 followed by any digit saturates. Once there, the value
        // stays there whatever digits follow.
        value = value > (kSaturation - digit) / 10 ? kSaturation : value * 10 + digit;
    }
    return negative ? -value : value;
}

DateParts splitDate(std::string_view text) {
    const std::string_view month = text.substr(0, 2);
    // On a text of two characters substr(3) would throw, and size() - 4 below would wrap round,
    // hence both length tests.
    const std::string_view day = text.size() > 3 ? text.substr(3, 2) : std::string_view{};
    const std::string_view year = text.size() > 4 ? text.substr(text.size() - 4) : text;
    return DateParts{leadingNumber(year), leadingNumber(month), leadingNumber(day)};
}

DateText formatDate(const DateParts& date) {
    assert(date.month >= 0 && date.month <= 99 && date.day >= 0 && date.day <= 99 &&
           date.year >= 0 && date.year <= 9999);
    // Digit by digit rather than through the C library's printf: this is on the
    // way of every --print, and printf's code is a good part of what so short a
    // run would read in.
    DateText text = "mm-dd-yyyy";
    // Fills from the last place back, so 7 in two places gives "07"; higher digits that do not fit
    // are dropped.
    const auto digits = [&text](std::size_t at, int value, int count) {
        for (int i = count - 1; i >= 0; --i, value /= 10) {
            text[at + static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
        }
    };
    digits(0, date.month, 2);
    digits(3, date.day, 2);
    digits(6, date.year, 4);
    return text;
}

std::string isoDate(const DateParts& date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month % 100, date.day % 100);
    return text;
}

bool isDateText(std::string_view text) {
    if (text.size() != kDateTextLength) {
        return false;
    }
    for (const char c : text) {
        if (kDateTextCharacters.find(c) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

bool isIsoText(std::string_view text) {
    if (text.size() != kDateTextLength) {
        return false;
    }
    for (std::size_t at = 0; at < text.size(); ++at) {
        const bool separator = at == kIsoMonthAt - 1 || at == kIsoDayAt - 1;
        if (separator ? text[at] != '-' : !isDigit(text[at])) {
            return false;
        }
    }
    return true;
}

namespace {

// The year, month and day of an ISO text, real or not.
DateParts isoParts(std::string_view text) {
    // Callers check isIsoText first: on a text under eight characters the day's substr would
    // throw.
    return DateParts{leadingNumber(text.substr(0, 4)), leadingNumber(text.substr(kIsoMonthAt, 2)),
                     leadingNumber(text.substr(kIsoDayAt, 2))};
}

}  // namespace

std::optional<DateParts> readIsoDate(std::string_view text) {
    if (!isIsoText(text)) {
        return std::nullopt;
    }
    return countedDate(isoParts(text));
}

int isoDateKey(std::string_view text) {
    // The digits one by one, without a loop over the separators: a file of
    // many dates is read through here.
    if (text.size() != kDateTextLength || text[kIsoMonthAt - 1] != '-' ||
        text[kIsoDayAt - 1] != '-') {
        return 0;
    }
    bool digits = true;
    const auto digit = [text, &digits](std::size_t at) {
        // Unsigned, so a character below '0' wraps to a huge number and one comparison catches
        // both sides. The bad value still enters the sums, but the cleared flag turns the result
        // to 0.
        const unsigned value = static_cast<unsigned char>(text[at]) - unsigned{'0'};
        digits = digits && value <= 9;
        return static_cast<int>(value);
    };
    const int year = digit(0) * 1000 + digit(1) * 100 + digit(2) * 10 + digit(3);
    const int month = digit(kIsoMonthAt) * 10 + digit(kIsoMonthAt + 1);
    const int day = digit(kIsoDayAt) * 10 + digit(kIsoDayAt + 1);
    const bool real = digits && year >= kFirstYear && month >= 1 && month <= 12 && day >= 1 &&
                      day <= monthLength(month, year);
    return real ? year * 10'000 + month * 100 + day : 0;
}

std::optional<DateParts> dateTextParts(std::string_view text) {
    // ISO is tried first because its digits and dashes pass isDateText too: splitDate would read
    // 1991-03-20 as month 19, day 1, year 3.
    if (isIsoText(text)) {
        return isoParts(text);
    }
    if (!isDateText(text)) {
        return std::nullopt;
    }
    return splitDate(text);
}

std::optional<DateParts> readDateText(std::string_view text) {
    if (isIsoText(text)) {
        return readIsoDate(text);
    }
    if (!isDateText(text)) {
        return std::nullopt;
    }
    return countedDate(splitDate(text));
}

}  // namespace daywell::calendar
