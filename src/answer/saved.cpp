#include "answer/saved.hpp"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <vector>

#include "answer/texts.hpp"

namespace daywell::answer {

namespace {

constexpr const char* kAmountForm = "a plain decimal number such as 12.50, 20 or 0.07";

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isAsciiLetter(char32_t code) {
    return (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
}

// Whether a character may be part of a unit: a letter of any script or a
// currency sign. Outside ASCII the standard library knows no letters, so
// every character is taken but those that are surely not letters: controls,
// Latin-1's punctuation and signs (its cent, pound, currency and yen signs
// kept), the multiplication and division signs, the General Punctuation block
// (its spaces, joiners and direction marks among them), the ideographic space,
// private use, the byte order mark, the specials and the invisible tags.
bool isUnitCharacter(char32_t code) {
    if (code < 0x80) {
        return isAsciiLetter(code) || code == '$';
    }
    if (isControl(code) || (code >= 0xA0 && code <= 0xBF)) {
        return code >= 0xA2 && code <= 0xA5;
    }
    return code != 0xD7 && code != 0xF7 && !(code >= 0x2000 && code <= 0x206F) && code != 0x3000 &&
           !(code >= 0xE000 && code <= 0xF8FF) && code != 0xFEFF &&
           !(code >= 0xFFF0 && code <= 0xFFFF) && !(code >= 0xE0000 && code <= 0xE007F) &&
           code < 0xF0000;
}

// A character named in a fault: 'x' for printable ASCII, U+XXXX otherwise.
std::string named(char32_t code) {
    if (code > 0x20 && code < 0x7F) {
        return std::string("'") + static_cast<char>(code) + "'";
    }
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
    return text;
}

// Why an amount is not one, or "" when it is.
std::string amountFault(std::string_view amount) {
    if (amount.front() == '-') {
        return "the amount has a minus sign: what is saved each day is 0 or more";
    }
    const std::size_t point = amount.find('.');
    const std::string_view whole = amount.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : amount.substr(point + 1);
    for (const std::string_view digits : {whole, fraction}) {
        for (const char c : digits) {
            if (!isDigit(c)) {
                return std::string("the amount is not ") + kAmountForm;
            }
        }
    }
    if (whole.empty() || (point != std::string_view::npos && fraction.empty())) {
        return std::string("the amount needs digits on both sides of its point: ") + kAmountForm;
    }
    if (whole.size() > 1 && whole.front() == '0') {
        return std::string("the amount begins with a needless 0: ") + kAmountForm;
    }
    if (whole.size() > kPerDayWholeDigits) {
        return "the amount is too large: at most " + std::to_string(kPerDayWholeDigits) +
               " digits before the point";
    }
    if (fraction.size() > kPerDayFractionDigits) {
        return "the amount has too many decimals: at most " +
               std::to_string(kPerDayFractionDigits) + " digits after the point";
    }
    return {};
}

// Why a unit is not one, or "" when it is.
std::string unitFault(std::string_view unit) {
    std::size_t characters = 0;
    while (!unit.empty()) {
        const Utf8Character character = readUtf8(unit);
        if (character.length == 0) {
            return "the unit is not UTF-8 text";
        }
        if (!isUnitCharacter(character.code)) {
            return "the unit is one word of letters or a currency sign, such as EUR or "
                   "cigarettes; it may not hold " +
                   named(character.code);
        }
        unit.remove_prefix(character.length);
        ++characters;
    }
    if (characters > kPerDayUnitLetters) {
        return "the unit is too long: at most " + std::to_string(kPerDayUnitLetters) +
               " characters";
    }
    return {};
}

// The digits of a decimal text without its point, most significant first, as numbers.
std::vector<int> digitsOf(std::string_view text) {
    std::vector<int> digits;
    for (const char c : text) {
        if (isDigit(c)) {
            digits.push_back(c - '0');
        }
    }
    return digits;
}

}  // namespace

PerDayReading readPerDay(std::string_view text) {
    PerDayReading reading;
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        reading.fault = "no amount: give AMOUNT or \"AMOUNT UNIT\", such as \"12.50 EUR\"";
        return reading;
    }
    text.remove_prefix(first);
    text.remove_suffix(text.size() - 1 - text.find_last_not_of(' '));
    const std::string_view amount = text.substr(0, text.find(' '));
    std::string_view unit;
    if (amount.size() < text.size()) {
        unit = text.substr(text.find_first_not_of(' ', amount.size()));
        if (unit.find(' ') != std::string_view::npos) {
            reading.fault = "more than an amount and its unit: the unit is one word";
            return reading;
        }
    }
    reading.fault = amountFault(amount);
    if (reading.fault.empty()) {
        reading.fault = unitFault(unit);
    }
    if (reading.fault.empty()) {
        reading.perDay = PerDay{std::string(amount), std::string(unit)};
    }
    return reading;
}

std::string savedTotal(const PerDay& perDay, std::int64_t days) {
    assert(days >= 0);
    // Long multiplication of the amount's digits by the days' digits, least
    // significant first, each place then carried into the next.
    const std::vector<int> amount = digitsOf(perDay.amount);
    const std::vector<int> count = digitsOf(std::to_string(days));
    std::vector<long long> places(amount.size() + count.size(), 0);
    for (std::size_t a = 0; a < amount.size(); ++a) {
        for (std::size_t c = 0; c < count.size(); ++c) {
            places[(amount.size() - 1 - a) + (count.size() - 1 - c)] += amount[a] * count[c];
        }
    }
    for (std::size_t at = 0; at + 1 < places.size(); ++at) {
        places[at + 1] += places[at] / 10;
        places[at] %= 10;
    }
    std::string digits;
    for (std::size_t at = places.size(); at-- > 0;) {
        digits += static_cast<char>('0' + places[at]);
    }
    // The amount's decimals, with at least one digit before the point.
    const std::size_t point = perDay.amount.find('.');
    const std::size_t decimals = point == std::string::npos ? 0 : perDay.amount.size() - point - 1;
    const std::size_t zeros = digits.find_first_not_of('0');
    digits.erase(0, std::min(zeros, digits.size() - decimals - 1));
    if (decimals > 0) {
        digits.insert(digits.size() - decimals, 1, '.');
    }
    return digits;
}

std::string groupedAmount(std::string_view amount) {
    const std::size_t point = std::min(amount.find('.'), amount.size());
    std::string out;
    for (std::size_t at = 0; at < point; ++at) {
        if (at > 0 && (point - at) % 3 == 0) {
            out += ',';
        }
        out += amount[at];
    }
    out += amount.substr(point);
    return out;
}

}  // namespace daywell::answer
