// What sobriety saves: which --per-day texts are taken (and as what) and
// which refused, and the exact product of an amount and the days.
#include "answer/saved.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

namespace {

namespace ans = daywell::answer;

// Amount and unit are compared as text, so "12.50" must keep its trailing zero and not become
// 12.5. Spaces around and between the two parts are dropped, and a missing unit reads as an empty
// text. The longest accepted texts sit at the limits: 12 whole digits, 6 decimals and a unit of 24
// letters.
TEST(ReadPerDay, TakesTheseTextsAsThisAmountAndUnit) {
    struct Case {
        const char* text;
        const char* amount;
        const char* unit;
    };
    const Case cases[] = {
        {"12.50 EUR", "12.50", "EUR"},
        {"20 cigarettes", "20", "cigarettes"},
        {"0.07", "0.07", ""},
        {"0", "0", ""},
        {"0.000001", "0.000001", ""},
        {"999999999999.999999", "999999999999.999999", ""},
        {"  5   drinks ", "5", "drinks"},
        {"3 $", "3", "$"},
        {"3 €", "3", "€"},
        {"3 £", "3", "£"},
        {"2 сигарет", "2", "сигарет"},
        {"2 香烟", "2", "香烟"},
        {"2 बीड़ी", "2", "बीड़ी"},  // a script whose letters take combining signs
        {"1 abcdefghijklmnopqrstuvwx", "1", "abcdefghijklmnopqrstuvwx"},
    };
    for (const Case& c : cases) {
        const ans::PerDayReading reading = ans::readPerDay(c.text);
        // Stops the test at the first refused text, since the next line dereferences the reading.
        ASSERT_TRUE(reading.perDay) << c.text << ": " << reading.fault;
        EXPECT_EQ(*reading.perDay, (ans::PerDay{c.amount, c.unit})) << c.text;
        EXPECT_EQ(reading.fault, "") << c.text;
    }
}

// Several entries lie one step past an accepted text: 13 whole digits, 7 decimals, a unit of 25
// letters. "5\tEUR" shows that a tab does not part amount from unit as a space does.
TEST(ReadPerDay, RefusesTheseTextsSayingWhy) {
    struct Case {
        // A std::string, not a char pointer, so that the entry with a NUL inside keeps all 5 of
        // its bytes.
        std::string text;
        const char* said;  // a part of the fault
    };
    const Case cases[] = {
        {"", "no amount"},
        {"   ", "no amount"},
        {"-1", "minus sign"},
        {"-0.50 EUR", "minus sign"},
        {"+5", "plain decimal"},
        {"abc", "plain decimal"},
        {"1.2.3", "plain decimal"},
        {"1e3", "plain decimal"},
        {"1,000", "plain decimal"},
        {"12,50 EUR", "plain decimal"},
        {"0x10", "plain decimal"},
        {"１２", "plain decimal"},  // fullwidth digits are not decimal digits here
        {"12.", "both sides of its point"},
        {".5", "both sides of its point"},
        {"012", "needless 0"},
        {"00.5", "needless 0"},
        {"1000000000000", "too large"},
        {"9999999999999.5", "too large"},
        {"1.1234567", "too many decimals"},
        {"12.50 EUR a day", "one word"},
        {"5 EUR2", "may not hold '2'"},
        {"5 e-cig", "may not hold '-'"},
        {"5 a\u200Bb", "may not hold U+200B"},  // a zero-width space
        {"5 a\u202Eb", "may not hold U+202E"},  // a right-to-left override
        {"5 \x1B[31m", "may not hold U+001B"},
        {std::string("5 a\0b", 5), "may not hold U+0000"},
        {"5 a\xC2\x9B", "may not hold U+009B"},  // C1's control sequence introducer
        {"5 a\xFF", "not UTF-8"},
        {"5 \xC0\xAF", "not UTF-8"},  // an overlong '/'
        {"5 abcdefghijklmnopqrstuvwxy", "too long"},
        {"5 a\U000E0041", "may not hold U+E0041"},  // an invisible tag
        {"5\tEUR", "plain decimal"},
    };
    for (const Case& c : cases) {
        const ans::PerDayReading reading = ans::readPerDay(c.text);
        EXPECT_FALSE(reading.perDay) << c.text;
        EXPECT_NE(reading.fault.find(c.said), std::string::npos) << c.text << ": " << reading.fault;
        // The fault stays on one line whatever the text held.
        EXPECT_EQ(reading.fault.find('\n'), std::string::npos) << c.text;
    }
}

// The total has as many decimals as the amount, even when it is zero: 1.5 over 0 days gives "0.0".
// The last product has 31 whole digits, far past 64 bits, and a double would already lose digits
// of the one before it.
TEST(SavedTotal, IsTheExactProductWithTheAmountsDecimals) {
    struct Case {
        const char* amount;
        std::int64_t days;
        const char* total;
    };
    const Case cases[] = {
        {"12.50", 975, "12187.50"},
        {"20", 975, "19500"},
        {"0.07", 1, "0.07"},
        {"0.07", 2645, "185.15"},
        {"0", 73049, "0"},
        {"0.00", 73049, "0.00"},
        {"0.000001", 0, "0.000000"},
        {"0.000001", 1, "0.000001"},
        {"1.5", 0, "0.0"},
        {"999999999999.999999", 73049, "73048999999999999.926951"},
        {"999999999999.999999", INT64_MAX, "9223372036854775797776627963145.224193"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ans::savedTotal({c.amount, ""}, c.days), c.total) << c.amount << " x " << c.days;
    }
}

// Against exact integer arithmetic: an amount of whole units and cents below
// 10^12, times days up to the most ever counted, fits in 64 bits as cents.
TEST(SavedTotal, AgreesWithCentsCountedInWholeNumbers) {
    // A fixed seed, so a failing round comes up again on the next run.
    std::mt19937_64 random(20270102);
    // The upper bound is 999999999999.99, still within the 12 whole digits readPerDay takes.
    std::uniform_int_distribution<std::int64_t> cents(0, 99'999'999'999'999);
    std::uniform_int_distribution<std::int64_t> days(0, 73'049);
    for (int round = 0; round < 2000; ++round) {
        const std::int64_t amount = cents(random);
        const std::int64_t count = days(random);
        // Adding 100 and cutting off the leading 1 keeps two digits: 5 cents become 105, then
        // "05".
        const std::string fraction = std::to_string(100 + amount % 100).substr(1);
        const std::string text = std::to_string(amount / 100) + "." + fraction;
        ASSERT_TRUE(ans::readPerDay(text).perDay) << text;
        // At most about 7.3 * 10^18, under the 64-bit limit of about 9.2 * 10^18; raising either
        // range could overflow it.
        const std::int64_t product = amount * count;  // below 10^14 * 73,050
        // Cents times days are still cents, so 5 cents over 30 days are 150, written "1.50".
        const std::string want =
            std::to_string(product / 100) + "." + std::to_string(100 + product % 100).substr(1);
        ASSERT_EQ(ans::savedTotal({text, "EUR"}, count), want) << text << " x " << count;
    }
}

// Digits after the point stay ungrouped, as in "1,234,567.1234". The result is for showing only:
// readPerDay refuses "1,000".
TEST(GroupedAmount, GroupsTheWholePartInThrees) {
    const std::pair<const char*, const char*> cases[] = {
        {"0", "0"},
        {"999", "999"},
        {"1000", "1,000"},
        {"12187.50", "12,187.50"},
        {"0.000001", "0.000001"},
        {"1234567.1234", "1,234,567.1234"},
        {"73048999999999999.926951", "73,048,999,999,999,999.926951"},
    };
    for (const auto& [amount, grouped] : cases) {
        EXPECT_EQ(ans::groupedAmount(amount), grouped) << amount;
    }
}

}  // namespace
