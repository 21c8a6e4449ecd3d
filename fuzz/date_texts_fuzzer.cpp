// Arbitrary bytes through the date rules, each checked against the rules as
// daywell_testing reads them with the standard library (std::from_chars and
// std::chrono's calendar):
//  - leadingNumber: the number a piece begins with, saturating;
//  - readDateText and readIsoDate: the date a text given to --print names, in
//    either form, and isoDateKey the same date as YYYYMMDD; an accepted date's texts (formatDate,
//    isoDate) read back as itself;
//  - clockDateFromText: the text rules of a typed today's date; an accepted date
//    is real, from 1980 to 2099, and its "mm-dd-yyyy" text reads back as itself;
//  - splitDate and validateDates on a pair of texts (or of numbers): accepted
//    exactly when both are real dates from 1900 on and the sobriety year is not
//    after today's;
//  - computeElapsed on every accepted pair: a span exactly when the sobriety
//    date is not after today, its years, months and days by the rule as the
//    oracle states it, its totalDays std::chrono's count plus one, its months
//    0 to 11 and days 0 to 31.
//
// The first byte chooses how the pair is made: 0 two raw texts (sobriety, then
// today's); 1 today's date from two bytes as the clock writes it, then a raw
// sobriety text; 2 six 16-bit numbers as the parts of both dates.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "calendar/date_text.hpp"
#include "calendar/dates.hpp"
#include "calendar/elapsed.hpp"
#include "entry/clock_text.hpp"
#include "testing/date_oracles.hpp"

namespace {

using namespace std::chrono;
using daywell::calendar::DateParts;

[[noreturn]] void fail(const std::string& what, std::string_view input) {
    std::string shown;
    for (const char c : input) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 32 && u < 127) {
            shown += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", u);
            shown += escaped;
        }
    }
    std::fprintf(stderr, "date_texts_fuzzer: %s (input \"%s\")\n", what.c_str(), shown.c_str());
    std::abort();
}

// Stops the run when `condition` is false; the message is built only then.
#define REQUIRE(condition, message, input) \
    do {                                   \
        if (!(condition)) {                \
            fail(message, input);          \
        }                                  \
    } while (false)

// std::chrono's day of a real date, or nothing.
std::optional<sys_days> realDate(long long y, long long m, long long d) {
    if (!daywell::testing::isRealDate(y, m, d)) {
        return std::nullopt;
    }
    return sys_days{year{static_cast<int>(y)} / month{static_cast<unsigned>(m)} /
                    day{static_cast<unsigned>(d)}};
}

void checkLeadingNumber(std::string_view piece) {
    const long long got = daywell::calendar::leadingNumber(piece);
    REQUIRE(got == daywell::testing::expectedLeadingNumber(piece),
            "leadingNumber gives " + std::to_string(got) + ", expected " +
                std::to_string(daywell::testing::expectedLeadingNumber(piece)),
            piece);
}

void checkDateText(std::string_view text, std::string_view input) {
    const auto got = daywell::calendar::readDateText(text);
    REQUIRE(got == daywell::testing::expectedDateText(text),
            got ? "readDateText accepts a text the rule refuses or reads another date"
                : "readDateText refuses a text the rule accepts",
            input);
    const bool iso = daywell::calendar::isIsoText(text);
    REQUIRE(daywell::calendar::readIsoDate(text) == (iso ? got : std::nullopt),
            "readIsoDate and readDateText disagree on an ISO text", input);
    const int key = daywell::calendar::isoDateKey(text);
    REQUIRE(key == (iso && got ? got->year * 10'000 + got->month * 100 + got->day : 0),
            "isoDateKey is not the date readIsoDate reads, as YYYYMMDD", input);
    if (!got || got->year > 9999) {
        return;
    }
    REQUIRE(daywell::calendar::readDateText(daywell::calendar::isoDate(*got)) == got,
            "isoDate does not read back", input);
    REQUIRE(daywell::calendar::readDateText(daywell::calendar::formatDate(*got)) == got,
            "formatDate does not read back", input);
}

void checkClockText(std::string_view text) {
    const auto got = daywell::entry::clockDateFromText(text);
    const auto expected = daywell::testing::expectedClockDate(text);
    REQUIRE(got.has_value() == expected.has_value(),
            got ? "clockDateFromText accepts a text the rules refuse"
                : "clockDateFromText refuses a text the rules accept",
            text);
    if (!got) {
        return;
    }
    REQUIRE(
        got->year == expected->year && got->month == expected->month && got->day == expected->day,
        "clockDateFromText reads another date", text);
    // What the clock then shows must read back as the same date, both by these
    // rules and by the splitting the end of the program uses to put it back.
    const std::string shown = daywell::calendar::formatDate(*got);
    REQUIRE(shown.size() == 10, "formatDate gives " + shown, text);
    REQUIRE(daywell::entry::clockDateFromText(shown) == got, "formatDate does not read back", text);
    const DateParts parts = daywell::calendar::splitDate(shown);
    REQUIRE(parts.year == got->year && parts.month == got->month && parts.day == got->day,
            "splitDate of " + shown + " is another date", text);
}

// The pair as both rules see it.
void checkPair(const DateParts& today, const DateParts& sobriety, std::string_view sobrietyText,
               std::string_view input) {
    const bool accepted = daywell::calendar::validateDates(today, sobriety, sobrietyText);
    const auto todayDate = realDate(today.year, today.month, today.day);
    const auto sobrietyDate = realDate(sobriety.year, sobriety.month, sobriety.day);
    const bool expected = sobrietyText.size() == 10 && todayDate && sobrietyDate &&
                          today.year >= 1900 && sobriety.year >= 1900 &&
                          sobriety.year <= today.year;
    REQUIRE(accepted == expected,
            std::string("validateDates ") + (accepted ? "accepts" : "rejects") + " " +
                std::to_string(sobriety.month) + "/" + std::to_string(sobriety.day) + "/" +
                std::to_string(sobriety.year) + " against " + std::to_string(today.month) + "/" +
                std::to_string(today.day) + "/" + std::to_string(today.year),
            input);
    if (!accepted) {
        return;
    }
    const auto span = daywell::calendar::computeElapsed(today, sobriety);
    const long long count = (*todayDate - *sobrietyDate).count();
    REQUIRE(span.has_value() == (count >= 0),
            span ? "a span for a sobriety date after today" : "no span for a date not after today",
            input);
    if (!span) {
        return;
    }
    REQUIRE(span->totalDays == count + 1,
            "totalDays " + std::to_string(span->totalDays) + ", the calendar counts " +
                std::to_string(count + 1),
            input);
    const daywell::calendar::ElapsedSpan expectedSpan =
        daywell::testing::expectedSpan(sobriety, today);
    REQUIRE(*span == expectedSpan,
            "span " + std::to_string(span->years) + "y " + std::to_string(span->months) + "m " +
                std::to_string(span->days) + "d, the rule gives " +
                std::to_string(expectedSpan.years) + "y " + std::to_string(expectedSpan.months) +
                "m " + std::to_string(expectedSpan.days) + "d",
            input);
    REQUIRE(span->years >= 0 && span->months >= 0 && span->months <= 11 && span->days >= 0 &&
                span->days <= 31,
            "span out of range: " + std::to_string(span->years) + "y " +
                std::to_string(span->months) + "m " + std::to_string(span->days) + "d",
            input);
}

// splitDate on a ten-character text, read by hand.
DateParts checkedSplit(std::string_view text, std::string_view input) {
    const DateParts parts = daywell::calendar::splitDate(text);
    if (text.size() == 10) {
        REQUIRE(parts.month == daywell::testing::expectedLeadingNumber(text.substr(0, 2)) &&
                    parts.day == daywell::testing::expectedLeadingNumber(text.substr(3, 2)) &&
                    parts.year == daywell::testing::expectedLeadingNumber(text.substr(6, 4)),
                "splitDate reads other pieces", input);
    }
    return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    checkLeadingNumber(input);
    checkDateText(input, input);
    checkDateText(input.substr(0, 10), input);
    checkClockText(input);
    if (size == 0) {
        return 0;
    }
    const std::string_view rest = input.substr(1);
    switch (data[0] % 3) {
        case 0: {
            const std::string_view sobriety = rest.substr(0, 10);
            const std::string_view today = rest.substr(sobriety.size());
            checkPair(checkedSplit(today, input), checkedSplit(sobriety, input), sobriety, input);
            break;
        }
        case 1: {
            if (rest.size() < 2) {
                return 0;
            }
            // A day from 01-01-1900 to 06-06-2079, written as the clock writes it.
            const int dayNumber =
                static_cast<unsigned char>(rest[0]) | (static_cast<unsigned char>(rest[1]) << 8);
            const year_month_day date{sys_days{1900y / January / 1} + days{dayNumber}};
            const std::string todayText =
                daywell::calendar::formatDate(daywell::calendar::DateParts{
                    static_cast<int>(date.year()), static_cast<int>(unsigned{date.month()}),
                    static_cast<int>(unsigned{date.day()})});
            const std::string_view sobriety = rest.substr(2, 10);
            checkPair(checkedSplit(todayText, input), checkedSplit(sobriety, input), sobriety,
                      input);
            break;
        }
        default: {
            if (rest.size() < 12) {
                return 0;
            }
            auto number = [&rest](std::size_t i) {
                return static_cast<int>(
                    static_cast<std::int16_t>(static_cast<unsigned char>(rest[2 * i]) |
                                              (static_cast<unsigned char>(rest[2 * i + 1]) << 8)));
            };
            checkPair(DateParts{number(0), number(1), number(2)},
                      DateParts{number(3), number(4), number(5)}, "0000000000", input);
            break;
        }
    }
    return 0;
}
