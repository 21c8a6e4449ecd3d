// Day numbers, date texts, the checks on a pair of dates, and the sober span
// between them. Day counts and calendar facts are checked against std::chrono;
// the years, months and days against the rule restated on its own
// (testing/date_oracles.hpp); the texts against the C library's printf and the
// rules as the oracles read them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "calendar/date_text.hpp"
#include "calendar/dates.hpp"
#include "calendar/day_numbers.hpp"
#include "calendar/elapsed.hpp"
#include "entry/field_editor.hpp"
#include "testing/date_oracles.hpp"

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
// Day numbers.

int chronoNumber(chr::sys_days day) {
    return static_cast<int>(day.time_since_epoch().count());
}

// Every day from 2000 BC to AD 2400 (eras before and after the year 0, every
// kind of century), then every 97th day of the whole of std::chrono's years.
TEST(DayNumbers, CountTheDaysStdChronoCounts) {
    const auto check = [](chr::sys_days day) {
        const DateParts date = fromSysDays(day);
        const int number = cal::dayNumber(date);
        if (number != chronoNumber(day) || cal::dateOfDayNumber(number) != date) {
            ADD_FAILURE() << describe(date) << " is day " << number << ", std::chrono counts "
                          << chronoNumber(day) << "; back it gives "
                          << describe(cal::dateOfDayNumber(number));
            return false;
        }
        return true;
    };
    const auto sweep = [&check](chr::sys_days first, chr::sys_days last, int stride) {
        for (chr::sys_days day = first; day <= last; day += chr::days{stride}) {
            if (!check(day)) {
                return;
            }
        }
    };
    sweep(chr::year{-2000} / 1 / 1, chr::year{2400} / 12 / 31, 1);
    sweep(chr::year::min() / 1 / 1, chr::year::max() / 12 / 31, 97);
}

// Beyond std::chrono's years, to the ends of the stated range: the numbers go
// up by one a day and come back as the same dates.
TEST(DayNumbers, StayExactToTheEndsOfTheirYears) {
    struct Case {
        DateParts date;
        int number;
    };
    const Case cases[] = {
        {{1970, 1, 1}, 0},
        {{1969, 12, 31}, -1},
        {{1900, 1, 1}, -25'567},
        {{0, 3, 1}, -719'468},
        {{cal::kFirstDayNumberYear, 1, 1}, cal::kFirstDayNumber},
        {{cal::kLastDayNumberYear, 12, 31}, cal::kLastDayNumber},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cal::dayNumber(c.date), c.number) << describe(c.date);
        EXPECT_EQ(cal::dateOfDayNumber(c.number), c.date) << c.number;
    }
    // A year of 365 or 366 days, whatever the century, at both ends.
    for (const int first : {cal::kFirstDayNumber, cal::kLastDayNumber - 3 * 146'097}) {
        DateParts previous = cal::dateOfDayNumber(first);
        for (int number = first + 1; number <= first + 3 * 146'097; ++number) {
            const DateParts date = cal::dateOfDayNumber(number);
            const bool nextDay = date.year == previous.year && date.month == previous.month &&
                                 date.day == previous.day + 1;
            const bool nextMonth =
                date.day == 1 && previous.day == cal::monthLength(previous.month, previous.year) &&
                ((date.year == previous.year && date.month == previous.month + 1) ||
                 (date.year == previous.year + 1 && date.month == 1 && previous.month == 12));
            ASSERT_TRUE(nextDay || nextMonth) << describe(previous) << " then " << describe(date);
            ASSERT_EQ(cal::dayNumber(date), number) << describe(date);
            previous = date;
        }
    }
}

// ---------------------------------------------------------------------------
// Writing and reading date texts.

// The date's text, against the C library's own zero padding, for years of
// one to four digits.
TEST(FormatDate, MonthDayAndYearPaddedWithZerosAsPrintfPadsThem) {
    for (const int year : {0, 5, 99, 980, 1900, 1999, 2026, 9999}) {
        for (int month = 1; month <= 12; ++month) {
            for (const int day : {1, 9, 10, 29, 31}) {
                char mdy[16];
                std::snprintf(mdy, sizeof mdy, "%02d-%02d-%04d", month, day, year);
                ASSERT_EQ(cal::formatDate(DateParts{year, month, day}), mdy);
                char iso[16];
                std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", year, month, day);
                ASSERT_EQ(cal::isoDate(DateParts{year, month, day}), iso);
            }
        }
    }
    // A clock's year outside four digits, as a message names it.
    EXPECT_EQ(cal::isoDate(DateParts{12345, 6, 7}), "12345-06-07");
    EXPECT_EQ(cal::isoDate(DateParts{-1, 6, 7}), "-001-06-07");
}

TEST(ReadDateText, ReadsEitherFormOfARealDateFrom1900On) {
    struct Case {
        const char* text;
        std::optional<DateParts> iso;   // readIsoDate
        std::optional<DateParts> date;  // readDateText
    };
    const std::optional<DateParts> none;
    const Case cases[] = {
        {"1991-03-20", DateParts{1991, 3, 20}, DateParts{1991, 3, 20}},
        {"1900-01-01", DateParts{1900, 1, 1}, DateParts{1900, 1, 1}},
        {"2000-02-29", DateParts{2000, 2, 29}, DateParts{2000, 2, 29}},
        {"9999-12-31", DateParts{9999, 12, 31}, DateParts{9999, 12, 31}},
        {"1899-12-31", none, none},
        {"1900-02-29", none, none},
        {"1991-13-01", none, none},
        {"1991-00-10", none, none},
        {"1991-04-31", none, none},
        // Not the ISO form: read as a date text when it is one.
        {"03-20-1991", none, DateParts{1991, 3, 20}},
        {"03/20/1991", none, DateParts{1991, 3, 20}},
        {"03\\20\\1991", none, DateParts{1991, 3, 20}},
        {"03Y20n1991", none, DateParts{1991, 3, 20}},
        {"1Y-05-1990", none, DateParts{1990, 1, 5}},
        {"12-5-y1990", none, DateParts{1990, 12, 5}},
        {"1991/03/20", none, none},  // month "19"
        {"1991-3-20x", none, none},  // "x" is no date character
        {"+991-03-20", none, none},
        {" 3-20-1991", none, none},
        {"3-20-1991", none, none},
        {"03-20-19911", none, none},
        {"19910320", none, none},
        {"", none, none},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cal::readIsoDate(c.text), c.iso) << '"' << c.text << '"';
        EXPECT_EQ(cal::readDateText(c.text), c.date) << '"' << c.text << '"';
        EXPECT_EQ(cal::readDateText(c.text), daywell::testing::expectedDateText(c.text))
            << '"' << c.text << '"';
    }
}

// Every ten-character text of the sobriety field's characters and a few others
// that a date of 1899 to 2101 can make, in both forms, against the oracle.
TEST(ReadDateText, AgreesWithTheRuleOnEveryDateNearTheRange) {
    const char separators[] = {'-', '/', '\\', 'Y', 'n', '.', ' '};
    for (int year = 1899; year <= 2101; ++year) {
        for (int month = 0; month <= 13; ++month) {
            for (int day = 0; day <= 32; ++day) {
                char iso[16];
                std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", year, month, day);
                ASSERT_EQ(cal::readDateText(iso), daywell::testing::expectedDateText(iso)) << iso;
                ASSERT_EQ(cal::readIsoDate(iso), daywell::testing::expectedDateText(iso)) << iso;
                for (const char separator : separators) {
                    char text[16];
                    std::snprintf(text, sizeof text, "%02d%c%02d%c%04d", month, separator, day,
                                  separator, year);
                    ASSERT_EQ(cal::readDateText(text), daywell::testing::expectedDateText(text))
                        << text;
                    ASSERT_EQ(cal::readIsoDate(text), std::nullopt) << text;
                }
            }
        }
    }
}

// isoDateKey is readIsoDate's date as YYYYMMDD (0 for none), and the keys of
// consecutive real dates rise as std::chrono's days do, so that ordering keys
// orders dates.
TEST(IsoDateKey, IsTheDateReadIsoDateReadsAndOrdersAsTheDays) {
    int previous = 0;
    for (int year = 1899; year <= 2101; ++year) {
        for (int month = 0; month <= 13; ++month) {
            for (int day = 0; day <= 32; ++day) {
                char iso[16];
                std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", year, month, day);
                const auto date = daywell::testing::expectedDateText(iso);
                const int key = cal::isoDateKey(iso);
                ASSERT_EQ(key, date ? year * 10'000 + month * 100 + day : 0) << iso;
                if (date) {
                    ASSERT_GT(key, previous) << iso;
                    previous = key;
                }
            }
        }
    }
    for (const char* text : {"", "2024-01-1", "2024-01-011", "2024/01/01", "2024-0a-01",
                             "+024-01-01", "2024-01- 1", " 2024-01-1", "02-01-2024"}) {
        EXPECT_EQ(cal::isoDateKey(text), 0) << '"' << text << '"';
    }
}

// --print takes exactly the texts the sobriety field could hold.
TEST(ReadDateText, TakesTheSobrietyFieldsCharacters) {
    for (int code = 0; code < 256; ++code) {
        const char c = static_cast<char>(code);
        EXPECT_EQ(cal::kDateTextCharacters.find(c) != std::string_view::npos,
                  daywell::entry::isAcceptedCharacter(code))
            << code;
        // A field of ten characters, nine zeros and this one as typed last.
        EXPECT_EQ(cal::isDateText(std::string(9, '0') + c),
                  daywell::entry::isAcceptedCharacter(code))
            << code;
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
    const ElapsedSpan expected = daywell::testing::expectedSpan(sobriety, today);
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
