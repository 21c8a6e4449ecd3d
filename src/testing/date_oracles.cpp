/*
 * Turns typed text into dates and pairs of dates into spans, holding no state between calls.
 * Numbers are read into wide integers first, and only those that isRealDate accepts are narrowed
 * into a DateParts, so an oversized field is refused rather than wrapped. expectedSpan checks
 * nothing itself and relies on its caller for real dates in order.
 */
#include "testing/date_oracles.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <string>
#include <system_error>

namespace daywell::testing {

namespace {

constexpr unsigned long long kSaturation = 999'999'999;

// The run of decimal digits at the start of `text`, which moves past it; its
// value saturating at 10^12; nothing when there is no digit.
std::optional<unsigned long long> digitRun(std::string_view& text) {
    unsigned long long value = 0;
    // An unsigned target makes from_chars refuse a sign, so "-7" has no digit run here.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (end == text.data()) {
        return std::nullopt;
    }
    // On overflow from_chars still sets `end` past the whole run, so the text moves on correctly
    // even when the value is unusable.
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    if (error == std::errc::result_out_of_range || value > 1'000'000'000'000ULL) {
        return 1'000'000'000'000ULL;
    }
    return value;
}

std::chrono::sys_days chronoDay(const calendar::DateParts& date) {
    return std::chrono::year{date.year} / std::chrono::month{static_cast<unsigned>(date.month)} /
           std::chrono::day{static_cast<unsigned>(date.day)};
}

}  // namespace

long long expectedLeadingNumber(std::string_view piece) {
    const std::size_t start = piece.find_first_not_of(" \t\n");
    if (start == std::string_view::npos) {
        return 0;
    }
    piece.remove_prefix(start);
    bool negative = false;
    if (piece.front() == '+' || piece.front() == '-') {
        negative = piece.front() == '-';
        piece.remove_prefix(1);
    }
    // A second sign leaves no digits: "+-7" gives 0. The cap comes before the cast, so the
    // negation cannot overflow.
    const unsigned long long magnitude = std::min(digitRun(piece).value_or(0), kSaturation);
    return negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
}

bool isRealDate(long long year, long long month, long long day) {
    // These limits come before the casts below: std::chrono::year holds only -32767 to 32767, and
    // a negative month or day would wrap as unsigned.
    if (year < -32767 || year > 32767 || month < 1 || month > 12 || day < 1 || day > 31) {
        return false;
    }
    return std::chrono::year_month_day{std::chrono::year{static_cast<int>(year)},
                                       std::chrono::month{static_cast<unsigned>(month)},
                                       std::chrono::day{static_cast<unsigned>(day)}}
        .ok();
}

std::optional<calendar::DateParts> expectedClockDate(std::string_view text) {
    // Takes one separator at most; in "1--2-1990" the second "-" stays and the day finds no
    // digits.
    auto separator = [&text] {
        if (!text.empty() && (text.front() == '-' || text.front() == '/')) {
            text.remove_prefix(1);
        }
    };
    const auto month = digitRun(text);
    separator();
    const auto day = month ? digitRun(text) : std::nullopt;
    separator();
    const auto year = day ? digitRun(text) : std::nullopt;
    // A missing month or day leaves the year empty too, so testing the year covers all three
    // before they are dereferenced.
    if (!year || *month >= 256 || *day >= 256) {
        return std::nullopt;
    }
    // Typed 98 becomes 1998 and 199 becomes 2099, while 200 becomes 2100 and is refused below.
    const unsigned long long fullYear = *year < 256 ? *year + 1900 : *year;
    if (fullYear < 1980 || fullYear > 2099 ||
        !isRealDate(static_cast<long long>(fullYear), static_cast<long long>(*month),
                    static_cast<long long>(*day))) {
        return std::nullopt;
    }
    return calendar::DateParts{static_cast<int>(fullYear), static_cast<int>(*month),
                               static_cast<int>(*day)};
}

std::optional<calendar::DateParts> expectedDateText(std::string_view text) {
    if (text.size() != 10) {
        return std::nullopt;
    }
    const std::string_view fieldCharacters = "0123456789-/\\YyNn";
    // Tested first because an ISO text also consists of field characters: "1991-03-20" would
    // otherwise be read as month 19.
    const bool iso = text.find_first_not_of("0123456789") == 4 && text[4] == '-' &&
                     text.substr(5).find_first_not_of("0123456789") == 2 && text[7] == '-' &&
                     text.substr(8).find_first_not_of("0123456789") == std::string_view::npos;
    long long year = 0;
    long long month = 0;
    long long day = 0;
    if (iso) {
        year = std::stoll(std::string(text.substr(0, 4)));
        month = std::stoll(std::string(text.substr(5, 2)));
        day = std::stoll(std::string(text.substr(8, 2)));
    } else if (text.find_first_not_of(fieldCharacters) == std::string_view::npos) {
        // The third and sixth characters are skipped whatever they are, and "1Y" still reads as
        // month 1.
        month = expectedLeadingNumber(text.substr(0, 2));
        day = expectedLeadingNumber(text.substr(3, 2));
        year = expectedLeadingNumber(text.substr(6, 4));
    } else {
        return std::nullopt;
    }
    if (year < 1900 || !isRealDate(year, month, day)) {
        return std::nullopt;
    }
    return calendar::DateParts{static_cast<int>(year), static_cast<int>(month),
                               static_cast<int>(day)};
}

calendar::ElapsedSpan expectedSpan(const calendar::DateParts& sobriety,
                                   const calendar::DateParts& today) {
    namespace chr = std::chrono;
    calendar::ElapsedSpan span;
    const auto sobrietyMonthDays = static_cast<int>(static_cast<unsigned>(
        (chr::year{sobriety.year} / chr::month{static_cast<unsigned>(sobriety.month)} / chr::last)
            .day()));
    span.years = today.year - sobriety.year;
    span.months = today.month - sobriety.month;
    // From 03-20-1991 to 06-15-1998, 15 is below 19, so the 3 months become 2 and the days are 31
    // + 15 - 20 + 1 = 27.
    if (today.day >= sobriety.day - 1) {
        span.days = today.day - sobriety.day + 1;
    } else {
        span.months -= 1;
        span.days = sobrietyMonthDays + today.day - sobriety.day + 1;
    }
    // Months are never below -12 here (January less December, less the borrowed one), so adding 12
    // once is enough.
    if (span.months < 0) {
        span.months += 12;
        span.years -= 1;
    }
    // Both end days count, so equal dates give 1.
    span.totalDays = static_cast<int>((chronoDay(today) - chronoDay(sobriety)).count()) + 1;
    return span;
}

}  // namespace daywell::testing
