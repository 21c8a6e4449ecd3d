/*
 * Turns a refused date into one sentence for the screen's notice, naming the date and the reason.
 * The callers have already decided to refuse; the code here only picks the words, going from the
 * date's parts or a DateFault to a reason, which refusal() then wraps. It keeps no state, and a
 * date that is in fact acceptable would still get a reason.
 */
#include "screens/notices.hpp"

#include <algorithm>
#include <array>
#include <cassert>

#include "calendar/date_text.hpp"

namespace daywell::screens {

namespace {

// The months' names, January first.
constexpr std::array<std::string_view, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December",
};

// Why a date that is not real is not: its month, or its day in that month.
std::string whyNotReal(const calendar::DateParts& date) {
    // Must come before the table lookup below: month 0 would become a huge index after the cast,
    // and 13 would read past December.
    if (date.month < 1 || date.month > 12) {
        return "there is no month " + std::to_string(date.month);
    }
    // With a valid month the day is taken to be the fault, so month 2, day 30, year 2023 gives
    // "February 2023 has no day 30".
    return std::string(kMonthNames[static_cast<std::size_t>(date.month - 1)]) + " " +
           std::to_string(date.year) + " has no day " + std::to_string(date.day);
}

// Why a date is no clock date: not real, or outside the clock's years.
std::string whyNotClockDate(const calendar::DateParts& date) {
    if (!calendar::isRealDate(date)) {
        return whyNotReal(date);
    }
    return "it is not from " + std::to_string(calendar::kFirstClockYear) + " to " +
           std::to_string(calendar::kLastClockYear);
}

// Whether a typed date has a digit in each of its month, day and year
// (characters 1-2, 4-5 and 7-10).
bool holdsEveryPiece(std::string_view typed) {
    const auto hasDigit = [typed](std::size_t from, std::size_t count) {
        // substr throws when its start lies past the end, so the start is capped: for "06-1" the
        // year piece starts at 4, is empty and holds no digit.
        const std::string_view piece = typed.substr(std::min(from, typed.size()), count);
        return piece.find_first_of("0123456789") != std::string_view::npos;
    };
    return hasDigit(0, 2) && hasDigit(3, 2) && hasDigit(6, 4);
}

// Whether a fault is one of the sobriety date's own.
bool isSobrietyFault(calendar::DateFault fault) {
    switch (fault) {
        case calendar::DateFault::sobrietyLength:
        case calendar::DateFault::sobrietyAfterToday:
        case calendar::DateFault::sobrietyBefore1900:
        case calendar::DateFault::sobrietyMonth:
        case calendar::DateFault::sobrietyDay:
            return true;
        case calendar::DateFault::none:
        case calendar::DateFault::todayBefore1900:
        case calendar::DateFault::todaysMonth:
        case calendar::DateFault::todaysDay:
            break;
    }
    return false;
}

}  // namespace

// `why` comes without a closing full stop, which is added here.
std::string refusal(std::string_view date, std::string_view why) {
    return std::string(date) + " cannot be used: " + std::string(why) + ".";
}

std::string todayRefusal(const calendar::DateParts& today) {
    return refusal("Today's date " + calendar::formatDate(today), whyNotClockDate(today));
}

std::string notADateRefusal(std::string_view typed) {
    return refusal(typed, kNotADate);
}

std::string clockDateRefusal(std::string_view typed, const calendar::DateParts& named) {
    return refusal(typed, whyNotClockDate(named));
}

std::string clockRefusal(std::string_view typed) {
    return refusal(typed, "the clock would not take it");
}

// The order of the tests decides which reason wins when several apply: missing pieces, then
// length, then a date that does not exist, then its place in time.
std::string sobrietyFault(calendar::DateFault fault, const calendar::DateParts& today,
                          const calendar::DateParts& sobriety, std::string_view typed) {
    assert(fault != calendar::DateFault::none);
    if (!holdsEveryPiece(typed)) {
        return std::string(kNotADate);
    }
    if (fault == calendar::DateFault::sobrietyLength) {
        return "it is not " + std::to_string(calendar::kDateTextLength) + " characters long";
    }
    // sobrietyMonth and sobrietyDay get their words only here. A month 13 reported as
    // sobrietyAfterToday also reads "there is no month 13", not "it is after today".
    if (isSobrietyFault(fault) && !calendar::isRealDate(sobriety)) {
        return whyNotReal(sobriety);
    }
    if (fault == calendar::DateFault::sobrietyAfterToday) {
        return "it is after today";
    }
    if (fault == calendar::DateFault::sobrietyBefore1900) {
        return "it is before " + std::to_string(calendar::kFirstYear);
    }
    return whyNotClockDate(today);  // a fault of today's date
}

std::string sobrietyRefusal(calendar::DateFault fault, const calendar::DateParts& today,
                            const calendar::DateParts& sobriety, std::string_view typed) {
    // When today's date is at fault, the sentence names that date instead of the typed one, unless
    // the typed text lacks a piece, which is reported first.
    if (holdsEveryPiece(typed) && !isSobrietyFault(fault)) {
        return todayRefusal(today);
    }
    return refusal(typed, sobrietyFault(fault, today, sobriety, typed));
}

}  // namespace daywell::screens
