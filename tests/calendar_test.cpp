// Date splitting, the checks on a pair of dates, and the sober span between
// them. Day counts and calendar facts are checked against std::chrono; the
// years, months and days against the rule restated here on its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "calendar/dates.hpp"
#include "calendar/elapsed.hpp"

namespace {

namespace cal = daywell::calendar;
namespace chr = std::chrono;

using cal::DateParts;
using cal::ElapsedSpan;

std::string describe(const DateParts& d) {
    return std::to_string(d.month) + "/" + std::to_string(d.day) + "/" + std::to_string(d.year);
}

chr::year_month_day toChrono(const DateParts& d) {
    return chr::year{d.year} / chr::month{static_cast<unsigned>(d.month)} /
           chr::day{static_cast<unsigned>(d.day)};
}

DateParts fromSysDays(chr::sys_days day) {
    const chr::year_month_day ymd{day};
    return DateParts{static_cast<int>(ymd.year()),
                     static_cast<int>(static_cast<unsigned>(ymd.month())),
                     static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

// "mm-dd-yyyy", as the clock gives a date.
std::string dateText(const DateParts& d) {
    std::string text = "00-00-0000";
    text[0] = static_cast<char>('0' + d.month / 10);
    text[1] = static_cast<char>('0' + d.month % 10);
    text[3] = static_cast<char>('0' + d.day / 10);
    text[4] = static_cast<char>('0' + d.day % 10);
    for (int i = 9, year = d.year; i >= 6; --i, year /= 10) {
        text[i] = static_cast<char>('0' + year % 10);
    }
    return text;
}

// ---------------------------------------------------------------------------
// The leap-year rule and the month lengths.

TEST(LeapYear, MatchesTheGregorianCalendar) {
    for (int year = -800; year <= 2800; ++year) {
        EXPECT_EQ(cal::isLeapYear(year), chr::year{year}.is_leap()) << year;
    }
    EXPECT_FALSE(cal::isLeapYear(1900));
    EXPECT_TRUE(cal::isLeapYear(2000));
    EXPECT_TRUE(cal::isLeapYear(1996));
    EXPECT_FALSE(cal::isLeapYear(2100));
}

TEST(MonthLength, MatchesTheLastDayOfEveryMonth) {
    for (int year = 1899; year <= 2100; ++year) {
        for (int month = 1; month <= 12; ++month) {
            const auto last =
                chr::year{year} / chr::month{static_cast<unsigned>(month)} / chr::last;
            EXPECT_EQ(cal::monthLength(month, year),
                      static_cast<int>(static_cast<unsigned>(last.day())))
                << month << "/" << year;
        }
    }
}

// ---------------------------------------------------------------------------
// Reading the number a piece of text begins with.

TEST(LeadingNumber, ReadsTheNumberAPieceBeginsWith) {
    struct Case {
        const char* piece;
        int value;
    };
    const Case cases[] = {
        {"05", 5},    {"5-", 5},     {"1Y", 1},   {"Y1", 0},      {"-1", -1},     {"--", 0},
        {"--1", 0},   {"199N", 199}, {"", 0},     {"+7", 7},      {"+-7", 0},     {"-", 0},
        {"1-2", 1},   {"/5", 0},     {"\\5", 0},  {"n5", 0},      {"12/", 12},    {"0012", 12},
        {"  12", 12}, {"\t\n3", 3},  {" -4", -4}, {"1998", 1998}, {"9999", 9999},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cal::leadingNumber(c.piece), c.value) << '"' << c.piece << '"';
    }
}

// ---------------------------------------------------------------------------
// Splitting a date text.

TEST(SplitDate, ReadsMonthDayAndYearFromTheirPositions) {
    struct Case {
        const char* text;
        DateParts parts;
    };
    const Case cases[] = {
        {"01-15-1990", {1990, 1, 15}},
        {"01/15/1990", {1990, 1, 15}},
        {"01\\15\\1990", {1990, 1, 15}},
        {"01Y15N1990", {1990, 1, 15}},
        {"01115-1990", {1990, 1, 15}},  // position 3 is never examined
        {"1Y-05-1990", {1990, 1, 5}},
        {"Y1-05-1990", {1990, 0, 5}},
        {"-1-05-1990", {1990, -1, 5}},
        {"05-1--1990", {1990, 5, 1}},
        {"05-01-199N", {199, 5, 1}},
        {"12-31-2099", {2099, 12, 31}},
        // Texts other than ten characters: the last four characters are the year.
        {"01-15-19900", {9900, 1, 15}},
        {"05-01-199", {-199, 5, 1}},  // the year piece is "-199"
        {"05-01", {5, 5, 1}},
        {"05-1", {5, 5, 1}},
        {"05-", {5, 5, 0}},
        {"05", {5, 5, 0}},
        {"7", {7, 7, 0}},
        {"", {0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cal::splitDate(c.text), c.parts)
            << '"' << c.text << "\" gave " << describe(cal::splitDate(c.text));
    }
}

// ---------------------------------------------------------------------------
// The checks on a pair of dates, fed as the program feeds them: both texts
// split, today's from the clock's "mm-dd-yyyy".

bool accepted(const std::string& today, const std::string& sobriety) {
    return cal::validateDates(cal::splitDate(today), cal::splitDate(sobriety), sobriety);
}

TEST(ValidateDates, JudgesSobrietyDatesAgainstAFixedToday) {
    struct Case {
        const char* sobriety;
        bool accepted;
    };
    const Case cases[] = {
        {"02-29-1996", true},
        {"02-29-1997", false},
        {"02-30-1996", false},
        {"02-29-1900", false},  // 1900 is not a leap year
        {"02-28-1900", true},
        {"12-31-1899", false},
        {"01-01-1900", true},
        {"01-01-2001", false},
        {"01-01-1999", false},
        {"12-31-1998", true},
        {"06-20-1998", true},  // later in today's year: left to the span
        {"06-15-1998", true},
        {"13-01-1990", false},
        {"00-10-1990", false},
        {"04-31-1990", false},
        {"04-30-1990", true},
        {"04-00-1990", false},
        {"01-32-1990", false},
        {"12-31-1990", true},
        {"1Y-05-1990", true},
        {"Y1-05-1990", false},
        {"-1-05-1990", false},
        {"05-1--1990", true},
        {"05-01-199N", false},
        {"01115-1990", true},
        {"01Y15n1990", true},
        {"05--1-1990", false},  // day -1
        {"05-01-1990", true},
        // Not ten characters long.
        {"05-01-199", false},
        {"5-1-1990", false},
        {"", false},
        {"05-01-19900", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(accepted("06-15-1998", c.sobriety), c.accepted) << c.sobriety;
    }
}

TEST(ValidateDates, TodaysLeapDayExemptsOnlyTodaysOwnDay) {
    EXPECT_TRUE(accepted("02-29-1996", "02-28-1995"));
    EXPECT_FALSE(accepted("02-29-1996", "02-29-1995"));
    EXPECT_FALSE(accepted("02-29-1996", "01-32-1995"));
    EXPECT_TRUE(accepted("02-29-1996", "02-29-1996"));
    EXPECT_TRUE(accepted("02-29-2000", "02-29-1996"));
}

TEST(ValidateDates, RejectsATodayThatIsNoDate) {
    const char* todays[] = {"02-29-1900", "02-29-1997", "02-30-1996", "13-15-1998",
                            "00-15-1998", "06-31-1998", "06-00-1998", "06-15-1899"};
    for (const char* today : todays) {
        EXPECT_FALSE(accepted(today, "01-01-1990")) << today;
    }
}

// Every month, day and year a typed piece of this size can produce near the
// accepted range, checked against std::chrono's idea of a real date.
TEST(ValidateDates, AcceptsExactlyTheRealDatesFrom1900UpToTodaysYear) {
    const DateParts today{2099, 12, 31};
    for (int year = 1898; year <= 2101; ++year) {
        for (int month = -1; month <= 13; ++month) {
            for (int day = -1; day <= 32; ++day) {
                const DateParts sobriety{year, month, day};
                const bool real = month >= 1 && month <= 12 && day >= 1 && toChrono(sobriety).ok();
                const bool expected = real && year >= 1900 && year <= 2099;
                ASSERT_EQ(cal::validateDates(today, sobriety, "mm-dd-yyyy"), expected)
                    << describe(sobriety);
                // The same date as today's, with the earliest sobriety date.
                ASSERT_EQ(cal::validateDates(sobriety, DateParts{1900, 1, 1}, "01-01-1900"),
                          real && year >= 1900)
                    << "today " << describe(sobriety);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// The sober span.

std::optional<ElapsedSpan> elapsed(const std::string& sobriety, const std::string& today) {
    return cal::computeElapsed(cal::splitDate(today), cal::splitDate(sobriety));
}

TEST(ComputeElapsed, GivesTheSpanOfTheseDatePairs) {
    struct Case {
        const char* sobriety;
        const char* today;
        ElapsedSpan span;
    };
    const Case cases[] = {
        {"05-10-1990", "05-10-1990", {0, 0, 1, 1}},
        {"01-01-1996", "01-01-1996", {0, 0, 1, 1}},
        {"01-01-1996", "01-02-1996", {0, 0, 2, 2}},
        {"12-31-1990", "01-01-1991", {0, 0, 2, 2}},
        {"01-31-1990", "03-01-1990", {0, 1, 2, 30}},
        {"01-15-1990", "02-14-1990", {0, 1, 0, 31}},
        {"01-01-1990", "01-31-1990", {0, 0, 31, 31}},
        {"02-01-1990", "03-31-1990", {0, 1, 31, 59}},
        {"02-29-1996", "03-01-1996", {0, 0, 2, 2}},
        {"02-29-1996", "02-28-1997", {1, 0, 0, 366}},
        {"02-29-1996", "02-29-2000", {4, 0, 1, 1462}},
        {"01-15-1995", "01-15-1996", {1, 0, 1, 366}},
        {"03-01-1995", "01-01-1996", {0, 10, 1, 307}},
        {"12-31-1995", "12-31-1996", {1, 0, 1, 367}},
        {"03-20-1991", "06-15-1998", {7, 2, 27, 2645}},
        {"01-01-1900", "01-01-1901", {1, 0, 1, 366}},
        {"03-01-1900", "03-01-1901", {1, 0, 1, 366}},
        {"02-28-1900", "03-01-1900", {0, 0, 2, 2}},
        {"02-28-2000", "03-01-2000", {0, 0, 3, 3}},
        {"01-01-2000", "12-31-2000", {0, 11, 31, 366}},
        {"01-01-1900", "12-31-2099", {199, 11, 31, 73049}},
    };
    for (const Case& c : cases) {
        const auto span = elapsed(c.sobriety, c.today);
        ASSERT_TRUE(span.has_value()) << c.sobriety << " to " << c.today;
        EXPECT_EQ(*span, c.span) << c.sobriety << " to " << c.today << ": " << span->years << "y "
                                 << span->months << "m " << span->days << "d " << span->totalDays;
    }
}

TEST(ComputeElapsed, ASobrietyDateAfterTodayIsNegative) {
    struct Case {
        const char* sobriety;
        const char* today;
    };
    const Case cases[] = {
        {"05-11-1990", "05-10-1990"},  // the day after today, same month
        {"02-29-1996", "02-28-1996"},  // the day after today, same month
        {"05-12-1990", "05-10-1990"}, {"06-01-1990", "05-31-1990"}, {"06-20-1998", "06-15-1998"},
        {"06-16-1998", "06-15-1998"}, {"03-01-1996", "02-29-1996"}, {"12-31-1998", "01-01-1998"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(accepted(c.today, c.sobriety)) << c.sobriety << " to " << c.today;
        EXPECT_EQ(elapsed(c.sobriety, c.today), std::nullopt) << c.sobriety << " to " << c.today;
    }
}

// The rule for years, months and days, stated on its own: when today's day is
// at least the sobriety day minus one, the days are Td - Sd + 1 and the months
// and years the plain differences, with 12 months borrowed from the years when
// today's month is before the sobriety month. Otherwise one more month is
// borrowed and the days are measured with the length of the sobriety month in
// the sobriety year.
ElapsedSpan expectedSpan(const DateParts& sobriety, const DateParts& today) {
    ElapsedSpan span;
    const int sobrietyMonthDays = static_cast<int>(static_cast<unsigned>(
        (chr::year{sobriety.year} / chr::month{static_cast<unsigned>(sobriety.month)} / chr::last)
            .day()));
    span.years = today.year - sobriety.year;
    span.months = today.month - sobriety.month;
    if (today.day >= sobriety.day - 1) {
        span.days = today.day - sobriety.day + 1;
    } else {
        span.months -= 1;
        span.days = sobrietyMonthDays + today.day - sobriety.day + 1;
    }
    if (span.months < 0) {
        span.months += 12;
        span.years -= 1;
    }
    span.totalDays =
        static_cast<int>(
            (chr::sys_days{toChrono(today)} - chr::sys_days{toChrono(sobriety)}).count()) +
        1;
    return span;
}

std::string describe(const ElapsedSpan& span) {
    return std::to_string(span.years) + "y " + std::to_string(span.months) + "m " +
           std::to_string(span.days) + "d, " + std::to_string(span.totalDays) + " in all";
}

// Runs one pair through the program's path (texts, split, checks, span) and
// compares it with the oracle. Reports a failure and returns false on a mismatch,
// so that a sweep stops at its first fault.
bool checkPair(chr::sys_days sobrietyDay, chr::sys_days todayDay) {
    const DateParts sobriety = fromSysDays(sobrietyDay);
    const DateParts today = fromSysDays(todayDay);
    const std::string sobrietyText = dateText(sobriety);
    const std::string todayText = dateText(today);
    const auto pair = [&] { return sobrietyText + " to " + todayText; };
    const DateParts sobrietyParts = cal::splitDate(sobrietyText);
    const DateParts todayParts = cal::splitDate(todayText);
    if (sobrietyParts != sobriety || todayParts != today) {
        ADD_FAILURE() << pair() << " split as " << describe(sobrietyParts) << " and "
                      << describe(todayParts);
        return false;
    }

    // Only the years are compared across the two dates.
    const bool validExpected = sobriety.year <= today.year;
    if (cal::validateDates(todayParts, sobrietyParts, sobrietyText) != validExpected) {
        ADD_FAILURE() << pair() << (validExpected ? " rejected" : " accepted");
        return false;
    }
    if (!validExpected) {
        return true;
    }

    const auto span = cal::computeElapsed(todayParts, sobrietyParts);
    if (sobrietyDay > todayDay) {
        if (span) {
            ADD_FAILURE() << pair() << " is after today but gave " << describe(*span);
            return false;
        }
        return true;
    }
    const ElapsedSpan expected = expectedSpan(sobriety, today);
    if (!span) {
        ADD_FAILURE() << pair() << " gave a negative span, want " << describe(expected);
        return false;
    }
    if (*span != expected || span->totalDays < 1 || span->months > 11 || span->days > 31) {
        ADD_FAILURE() << pair() << " gave " << describe(*span) << ", want " << describe(expected);
        return false;
    }
    return true;
}

constexpr chr::sys_days kFirstDay = chr::sys_days{chr::year{1900} / 1 / 1};
constexpr chr::sys_days kLastDay = chr::sys_days{chr::year{2099} / 12 / 31};

// Every sobriety day from `first` to `last` against every `todayStride`-th day
// of the same stretch; stops at the first fault.
void sweepPairs(chr::sys_days first, chr::sys_days last, int sobrietyStride, int todayStride) {
    for (chr::sys_days s = first; s <= last; s += chr::days{sobrietyStride}) {
        for (chr::sys_days t = first; t <= last; t += chr::days{todayStride}) {
            if (!checkPair(s, t)) {
                return;
            }
        }
    }
}

// Every day of 1999 to 2001 against every day of the same years: all the month
// and day combinations, both directions, into, within and out of a century's
// leap year.
TEST(ComputeElapsedSweep, EveryPairOfDaysFrom1999To2001) {
    sweepPairs(chr::sys_days{chr::year{1999} / 1 / 1}, chr::sys_days{chr::year{2001} / 12 / 31}, 1,
               1);
}

// Every day around the turn of 1900, where the century's missing leap day sits.
TEST(ComputeElapsedSweep, EveryPairOfDaysIn1900And1901) {
    sweepPairs(kFirstDay, chr::sys_days{chr::year{1901} / 12 / 31}, 1, 3);
}

// The whole range: pairs on two strides that share no factor with the week or
// the month lengths, plus a fixed pseudo-random sample of far-apart pairs.
TEST(ComputeElapsedSweep, PairsAcross1900To2099) {
    sweepPairs(kFirstDay, kLastDay, 97, 89);
    if (HasFailure()) {
        return;
    }
    const int span = static_cast<int>((kLastDay - kFirstDay).count()) + 1;
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (int i = 0; i < 100000; ++i) {
        const chr::sys_days a = kFirstDay + chr::days{static_cast<int>(next() % span)};
        const chr::sys_days b = kFirstDay + chr::days{static_cast<int>(next() % span)};
        if (!checkPair(std::min(a, b), std::max(a, b))) {
            return;
        }
    }
    EXPECT_TRUE(checkPair(kFirstDay, kLastDay));
    EXPECT_TRUE(checkPair(kLastDay, kLastDay));
    EXPECT_TRUE(checkPair(kFirstDay, kFirstDay));
}

// The day before, on and after the sobriety date, for every sobriety date of
// the range: the first day counts as day 1 and a later sobriety date is never
// shown, whatever month boundary the next day crosses.
TEST(ComputeElapsedSweep, AroundEverySobrietyDate) {
    for (chr::sys_days s = kFirstDay + chr::days{1}; s < kLastDay; s += chr::days{1}) {
        if (!checkPair(s, s - chr::days{1}) || !checkPair(s, s) ||
            !checkPair(s, s + chr::days{1})) {
            return;
        }
    }
}

}  // namespace
