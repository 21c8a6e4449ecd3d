// The text forms of numbers, and the totals of the results screen made from
// them as exact 64-bit products.
#include "screens/number_text.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "calendar/elapsed.hpp"
#include "screens/results_screen.hpp"

namespace {

namespace scr = daywell::screens;
using daywell::calendar::ElapsedSpan;

// The full form starts with a blank that the grouped form drops. The values sit on both sides of
// the points where a comma appears (999 and 1000, 999999 and 1000000), and the last ones need more
// than 32 bits: 4294967296 is 2^32, which a 32-bit integer would turn into 0.
TEST(NumberText, FullAndGroupedFormsOfTheTotals) {
    struct Case {
        std::int64_t value;
        const char* full;
        const char* grouped;
    };
    const Case cases[] = {
        {0, " 0", "0"},
        {7, " 7", "7"},
        {365, " 365", "365"},
        {999, " 999", "999"},
        {1000, " 1000", "1,000"},
        {8760, " 8760", "8,760"},
        {12345, " 12345", "12,345"},
        {296280, " 296280", "296,280"},
        {999999, " 999999", "999,999"},
        {1000000, " 1000000", "1,000,000"},
        {17776800, " 17776800", "17,776,800"},
        {123456789, " 123456789", "123,456,789"},
        {1066608000, " 1066608000", "1,066,608,000"},
        {2147644800, " 2147644800", "2,147,644,800"},
        {4294967296, " 4294967296", "4,294,967,296"},
        {6311520000, " 6311520000", "6,311,520,000"},
        {9999999999, " 9999999999", "9,999,999,999"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scr::fullNumberText(c.value), c.full) << c.value;
        EXPECT_EQ(scr::groupedNumberText(c.value), c.grouped) << c.value;
    }
}

TEST(NumberText, FullFormIsExactUpTo18Digits) {
    EXPECT_EQ(scr::fullNumberText(999'999'999'999'999'999), " 999999999999999999");
    // An odd number above 2^53, so a double could not hold it either: a detour through floating
    // point would lose the final 1.
    EXPECT_EQ(scr::fullNumberText(100'000'000'000'000'001), " 100000000000000001");
    EXPECT_EQ(scr::fullNumberText(16'777'217), " 16777217");  // beyond single precision
}

// The blank after the number lets a unit word follow directly, as in the span row's " 7 years, 2
// months, and 27 days!".
TEST(NumberText, PrintedFormHasASpaceOnEachSide) {
    struct Case {
        std::int64_t value;
        const char* printed;
    };
    const Case cases[] = {
        {0, " 0 "}, {1, " 1 "}, {5, " 5 "}, {12, " 12 "}, {199, " 199 "}, {9999999, " 9999999 "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scr::printedNumberText(c.value), c.printed) << c.value;
    }
}

// The grouped form against a plain restatement: the decimal digits with a ","
// before every three counted from the right, over the whole range of totals.
std::string commaSeparated(std::uint64_t value) {
    const std::string digits = std::to_string(value);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in when the digits still to come, this one included, make whole groups of
        // three. For 1234 that is at i = 1, with 3 left, giving 1,234. Without the i > 0 test, 123
        // would come out as ",123".
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            out += ',';
        }
        out += digits[i];
    }
    return out;
}

TEST(NumberText, GroupedFormOfEveryDigitCount) {
    // The seed is fixed, so each run checks the same 20,000 values and a failure can be repeated.
    // It must not be zero: the three shift-and-xor steps below would then give zero for ever.
    std::uint64_t state = 0x2545F4914F6CDD1Dull;
    for (int i = 0; i < 20000; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // Spread over the digit counts 1 to 10.
        std::uint64_t limit = 10;
        // The remainder, 0 to 9, is how many times the limit grows tenfold, so limits run from 10
        // to 10^10. Drawing from one large range instead would leave short numbers almost
        // untested.
        for (int d = static_cast<int>(state % 10); d > 0; --d) {
            limit *= 10;
        }
        // The low bits have already chosen the limit, so they are shifted out first. Every limit
        // is a multiple of 10, so without the shift the last digit would equal the remainder
        // above: with 3 and a limit of 10,000, each value would end in 3.
        const auto value = static_cast<std::int64_t>((state >> 8) % limit);
        ASSERT_EQ(scr::groupedNumberText(value), commaSeparated(static_cast<std::uint64_t>(value)))
            << value;
        ASSERT_EQ(scr::fullNumberText(value), " " + std::to_string(value)) << value;
    }
    // The edges of each digit count, which random values would rarely hit: for 1000 these are 999,
    // 1000, 1001 and 9999. The last round reaches 9,999,999,999, so both power and the products
    // must be 64-bit.
    for (std::int64_t power = 1; power <= 1'000'000'000; power *= 10) {
        for (const std::int64_t value : {power - 1, power, power + 1, 10 * power - 1}) {
            EXPECT_EQ(scr::groupedNumberText(value),
                      commaSeparated(static_cast<std::uint64_t>(value)))
                << value;
        }
    }
}

// The order of the calls is the test: each long number comes just before shorter ones, so
// characters kept from an earlier call would show up in the next result.
TEST(NumberText, AShortNumberAfterALongOneShowsNothingOfTheLongOne) {
    EXPECT_EQ(scr::groupedNumberText(1066608000), "1,066,608,000");
    EXPECT_EQ(scr::groupedNumberText(5), "5");
    EXPECT_EQ(scr::groupThousands(" 9999999999"), "9,999,999,999");
    EXPECT_EQ(scr::groupThousands(" 12"), "12");
    EXPECT_EQ(scr::groupThousands("7"), "7");
}

// Groups are counted from the right over all characters, blanks included, and the blanks are then
// dropped. "12 345" splits into "12 " and "345", giving 12,345. " 123" has only a blank in its
// front group, so no comma is written before the 123.
TEST(GroupThousands, RegroupsTextByCharacterPositions) {
    struct Case {
        const char* text;
        const char* grouped;
    };
    const Case cases[] = {
        {"1", "1"},
        {" 1", "1"},
        {"123", "123"},  // three characters: the walk reads past the end
        {" 123", "123"},
        {"1234", "1,234"},
        {"123456", "123,456"},
        {" 123456789", "123,456,789"},
        {"12345678901", "12,345,678,901"},
        // A blank takes a place in its group but leaves no character.
        {"12 345", "12,345"},
        {"1 2345", "12,345"},
        {"  1", "1"},
        {"   ", ""},
    };
    for (const Case& c : cases) {
        // The quotes in the message make leading blanks visible when a case fails.
        EXPECT_EQ(scr::groupThousands(c.text), c.grouped) << '"' << c.text << '"';
    }
}

// ---------------------------------------------------------------------------
// The rows of the results screen: the span and the totals as they show.

std::string rowText(const std::vector<scr::ResultsLine>& lines, scr::ResultsRole role) {
    for (const scr::ResultsLine& line : lines) {
        if (line.role == role) {
            return line.text();
        }
    }
    // ADD_FAILURE does not stop the test, so the other rows are still checked. The empty text
    // returned here also fails the caller's comparison.
    ADD_FAILURE() << "no row for role " << static_cast<int>(role);
    return {};
}

// Only the total is set, which is enough for the four total rows; the span row of such a value
// means nothing and is not read.
ElapsedSpan totalOf(int days) {
    ElapsedSpan span;
    span.totalDays = days;
    return span;
}

// Hours, minutes and seconds are the days times 24, 1,440 and 86,400. For 49,711 days the seconds
// are 4,295,030,400; kept in 32 bits they would wrap round to 63,104.
TEST(ResultsTotals, AreExactProductsOfTheDays) {
    struct Case {
        int totalDays;
        const char* days;
        const char* hours;
        const char* minutes;
        const char* seconds;
    };
    const Case cases[] = {
        {0, "That is a total of 0 days, or", "0 hours, or", "0 minutes, or", "0 seconds!"},
        {1, "That is a total of 1 days, or", "24 hours, or", "1,440 minutes, or",
         "86,400 seconds!"},
        {999, "That is a total of 999 days, or", "23,976 hours, or", "1,438,560 minutes, or",
         "86,313,600 seconds!"},
        {2645, "That is a total of 2,645 days, or", "63,480 hours, or", "3,808,800 minutes, or",
         "228,528,000 seconds!"},
        {12345, "That is a total of 12,345 days, or", "296,280 hours, or", "17,776,800 minutes, or",
         "1,066,608,000 seconds!"},
        // The seconds pass 2^31 here, and single precision cannot hold them.
        {24857, "That is a total of 24,857 days, or", "596,568 hours, or", "35,794,080 minutes, or",
         "2,147,644,800 seconds!"},
        {49711, "That is a total of 49,711 days, or", "1,193,064 hours, or",
         "71,583,840 minutes, or", "4,295,030,400 seconds!"},  // past 2^32
        // 01-01-1900 to 12-31-2099, the longest span the dates allow.
        {73049, "That is a total of 73,049 days, or", "1,753,176 hours, or",
         "105,190,560 minutes, or", "6,311,433,600 seconds!"},
        {73050, "That is a total of 73,050 days, or", "1,753,200 hours, or",
         "105,192,000 minutes, or", "6,311,520,000 seconds!"},
    };
    for (const Case& c : cases) {
        const auto lines = scr::resultsLines(totalOf(c.totalDays));
        EXPECT_EQ(rowText(lines, scr::ResultsRole::totalDays), c.days) << c.totalDays;
        EXPECT_EQ(rowText(lines, scr::ResultsRole::totalHours), c.hours) << c.totalDays;
        EXPECT_EQ(rowText(lines, scr::ResultsRole::totalMinutes), c.minutes) << c.totalDays;
        EXPECT_EQ(rowText(lines, scr::ResultsRole::totalSeconds), c.seconds) << c.totalDays;
    }
}

// The initializers give years, months, days and total days. The total is 0 in some rows with years
// in them, because this row must come from the first three alone. The screen keeps "1 years"; the
// singular belongs to the --print text, whose test rewrites the screen's words before comparing.
TEST(ResultsTotals, SpanRowUsesThePrintedFormAndPluralWords) {
    struct Case {
        ElapsedSpan span;
        const char* row;
    };
    const Case cases[] = {
        {{7, 2, 27, 2645}, " 7 years, 2 months, and 27 days!"},
        {{5, 3, 12, 0}, " 5 years, 3 months, and 12 days!"},
        {{0, 0, 0, 0}, " 0 years, 0 months, and 0 days!"},
        {{1, 1, 1, 0}, " 1 years, 1 months, and 1 days!"},
        {{199, 11, 31, 73049}, " 199 years, 11 months, and 31 days!"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rowText(scr::resultsLines(c.span), scr::ResultsRole::span), c.row);
    }
}

}  // namespace
