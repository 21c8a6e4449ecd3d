// What sobriety saves: an amount for each sober day (--per-day "AMOUNT [UNIT]")
// and that amount times the days counted, worked out exactly.
//
// An amount is a plain decimal text: one to twelve digits before the point
// and, after an optional point, one to six digits ("12.50", "20", "0.07").
// No sign, no exponent, no grouping, no needless leading 0 ("012"), and a
// digit on both sides of a point ("12." and ".5" are refused). It is kept
// and shown as it was given, so that "12.50" stays "12.50" and not "12.5".
// The total is worked out digit by digit, as long multiplication on paper,
// so it is exact for any amount and any count of days, however large: below
// 10^12 a day over the 73,049 days from 1900-01-01 to 2099-12-31 it never
// has more than 17 digits before the point. No floating point anywhere.
//
// A unit is one short word after the amount and one or more spaces: 1 to 24
// characters of UTF-8, letters of any script or a currency sign ("EUR",
// "cigarettes", "€", "$"); no digits, punctuation, spaces or controls. Spaces
// before and after the whole text are ignored. The faults are one line each,
// written to follow the text given, which they do not repeat.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace daywell::answer {

// The bounds of an amount's digits and of a unit's letters.
inline constexpr std::size_t kPerDayWholeDigits = 12;
inline constexpr std::size_t kPerDayFractionDigits = 6;
inline constexpr std::size_t kPerDayUnitLetters = 24;

// An amount saved for each sober day (--per-day "AMOUNT [UNIT]").
struct PerDay {
    std::string amount;  // a plain decimal text as it is kept and shown: "12.50", "20", "0.07"
    std::string unit;    // "" when none was given ("EUR", "cigarettes")

    friend bool operator==(const PerDay&, const PerDay&) = default;
};

// What reading --per-day's text gave: the amount, or one line saying why not.
struct PerDayReading {
    std::optional<PerDay> perDay;
    std::string fault;  // set when perDay is empty: malformed, negative, absurdly large, ...
};

// Reads "AMOUNT" or "AMOUNT UNIT" within the bounds above; anything else is
// refused with a fault that says what is wrong.
PerDayReading readPerDay(std::string_view text);

// amount × days, exact decimal arithmetic (no floating point), as plain decimal
// text with the amount's fraction digits: {"12.50", "EUR"} and 975 days give
// "12187.50". Precondition: an amount readPerDay accepts, days 0 or more and
// at most a 64-bit count (the total is exact for any such pair).
std::string savedTotal(const PerDay& perDay, std::int64_t days);

// A plain decimal text grouped in threes before its point, as the totals are:
// "12187.50" gives "12,187.50".
std::string groupedAmount(std::string_view amount);

}  // namespace daywell::answer
