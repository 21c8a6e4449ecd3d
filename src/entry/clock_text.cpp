#include "entry/clock_text.hpp"

#include <algorithm>
#include <cassert>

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
        value = std::min(value * 10 + (text[at] - '0'), 1'000'000);
    }
    if (at == start || (limit && value >= *limit)) {
        return std::nullopt;
    }
    return value;
}

void skipSeparator(std::string_view text, std::size_t& at) {
    if (at < text.size() && (text[at] == '-' || text[at] == '/')) {
        ++at;
    }
}

}  // namespace

calendar::DateText formatDate(const calendar::DateParts& date) {
    assert(date.month >= 0 && date.month <= 99 && date.day >= 0 && date.day <= 99 &&
           date.year >= 0 && date.year <= 9999);
    // Digit by digit rather than through the C library's printf: this is on the
    // way of every --print, and printf's code is a good part of what so short a
    // run would read in.
    calendar::DateText text = "mm-dd-yyyy";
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

calendar::DateText readDate(devices::Clock& clock) {
    return formatDate(clock.readDate());
}

std::optional<calendar::DateParts> clockDateFromText(std::string_view text) {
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
    if (*year < kByteLimit) {
        *year += kTwoDigitYearBase;
    }
    const calendar::DateParts date{*year, *month, *day};
    if (!isClockDate(date)) {
        return std::nullopt;
    }
    return date;
}

bool isClockDate(const calendar::DateParts& date) {
    return date.year >= kFirstClockYear && date.year <= kLastClockYear && date.month >= 1 &&
           date.month <= 12 && date.day >= 1 &&
           date.day <= calendar::monthLength(date.month, date.year);
}

bool setDate(devices::Clock& clock, std::string_view text) {
    const auto date = clockDateFromText(text);
    return date && clock.setDate(*date);
}

}  // namespace daywell::entry
