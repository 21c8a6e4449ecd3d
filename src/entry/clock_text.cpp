/*
 * Turns typed text into a date for the clock, and the clock's date into text. readClockText moves
 * one index through month, day and year, each helper leaving it where the next one starts.
 * clockDateFromText then keeps that date only if calendar::isClockDate accepts it.
 */
#include "entry/clock_text.hpp"

#include <algorithm>

namespace daywell::entry {

namespace {

constexpr int kByteLimit = 256;
constexpr int kTwoDigitYearBase = 1900;

// The run of digits at `at`; nothing when there is none. Values at or above
// `limit` (when given) are refused; long runs saturate rather than overflow.
std::optional<int> digitRun(std::string_view text, std::size_t& at, std::optional<int> limit) {
    const std::size_t start = at;
    int value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        // Clamped at every digit, so the next step reaches at most 10,000,009 and fits an int. A
        // clamped month or day is still above kByteLimit and is refused.
        value = std::min(value * 10 + (text[at] - '0'), 1'000'000);
    }
    if (at == start || (limit && value >= *limit)) {
        return std::nullopt;
    }
    return value;
}

// Passes one separator at most: "1--2-85" fails at the day, which would start on the second "-".
void skipSeparator(std::string_view text, std::size_t& at) {
    if (at < text.size() && (text[at] == '-' || text[at] == '/')) {
        ++at;
    }
}

}  // namespace

calendar::DateText readDate(devices::Clock& clock) {
    return calendar::formatDate(clock.readDate());
}

std::optional<calendar::DateParts> clockDateFromText(std::string_view text) {
    const auto date = readClockText(text);
    if (!date || !calendar::isClockDate(*date)) {
        return std::nullopt;
    }
    return date;
}

std::optional<calendar::DateParts> readClockText(std::string_view text) {
    std::size_t at = 0;
    const auto month = digitRun(text, at, kByteLimit);
    if (!month) {
        return std::nullopt;
    }
    skipSeparator(text, at);
    const auto day = digitRun(text, at, kByteLimit);
    if (!day) {
        return std::nullopt;
    }
    skipSeparator(text, at);
    auto year = digitRun(text, at, std::nullopt);
    if (!year) {
        return std::nullopt;
    }
    // 85 becomes 1985, while 256 stays as typed.
    if (*year < kByteLimit) {
        *year += kTwoDigitYearBase;
    }
    return calendar::DateParts{*year, *month, *day};
}

}  // namespace daywell::entry
