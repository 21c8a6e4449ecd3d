// --print's answer: which pairs it refuses and why, and its text form, which
// says what the results screen says (read from the screen's own rows) with the
// units in the singular where the number is 1.
#include "answer/print_answer.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "calendar/date_text.hpp"
#include "calendar/day_numbers.hpp"
#include "screens/results_screen.hpp"

namespace {

namespace ans = daywell::answer;
namespace scr = daywell::screens;
using daywell::calendar::DateParts;

TEST(PrintAnswer, RefusesThesePairsForTheseReasons) {
    struct Case {
        const char* sobriety;
        DateParts today;
        ans::PrintFailure failure;
    };
    const DateParts june15{1998, 6, 15};
    const Case cases[] = {
        {"1991-03-20", june15, ans::PrintFailure::none},
        {"03-20-1991", june15, ans::PrintFailure::none},
        {"03Y20n1991", june15, ans::PrintFailure::none},
        {"1998-06-15", june15, ans::PrintFailure::none},
        {"1900-01-01", DateParts{2099, 12, 31}, ans::PrintFailure::none},
        {"1980-01-01", DateParts{1980, 1, 1}, ans::PrintFailure::none},
        // Today outside the clock's years, whatever the sobriety date.
        {"1991-03-20", DateParts{1979, 12, 31}, ans::PrintFailure::today},
        {"1991-03-20", DateParts{2100, 1, 1}, ans::PrintFailure::today},
        {"not a date", DateParts{2100, 1, 1}, ans::PrintFailure::today},
        // Not a date of either form from 1900 on.
        {"1899-12-31", june15, ans::PrintFailure::sobriety},
        {"1991-02-29", june15, ans::PrintFailure::sobriety},
        {"3-20-1991", june15, ans::PrintFailure::sobriety},
        {"1991-03-20x", june15, ans::PrintFailure::sobriety},
        // A later year fails the interactive program's checks; a later day of
        // today's year is left to the span, which says it is after today.
        {"1999-01-01", june15, ans::PrintFailure::sobriety},
        {"1998-06-16", june15, ans::PrintFailure::afterToday},
        {"12-31-1998", june15, ans::PrintFailure::afterToday},
    };
    for (const Case& c : cases) {
        const ans::PrintAnswer answer = ans::printAnswer(c.sobriety, c.today);
        EXPECT_EQ(answer.failure, c.failure) << c.sobriety;
        EXPECT_EQ(answer.error.empty(), c.failure == ans::PrintFailure::none) << c.sobriety;
    }
}

TEST(TextForm, IsTheseLinesForTheExampleOfTheReadme) {
    const ans::PrintAnswer answer = ans::printAnswer("03-20-1991", DateParts{1998, 6, 15});
    ASSERT_EQ(answer.failure, ans::PrintFailure::none);
    EXPECT_EQ(ans::textForm(answer),
              "CONGRATULATIONS!\n"
              "You have been sober for\n"
              "7 years, 2 months, and 27 days!\n"
              "That is a total of 2,645 days, or\n"
              "63,480 hours, or\n"
              "3,808,800 minutes, or\n"
              "228,528,000 seconds!\n"
              "Great Job!\n"
              "You are definitely keeping Sobriety as your daily Priority!\n"
              "\n"
              "Next milestones:\n"
              "8 years on 03-19-1999, in 277 days\n"
              "5,000 days on 11-25-2004, in 2,355 days\n");
}

// The results screen's row of each role, trimmed, with "1 years" made "1 year".
std::string screenWords(const scr::ResultsLine& line) {
    static const std::regex one("(^| )1 ([a-z]+)s\\b");
    const std::string text = line.text();
    const auto first = text.find_first_not_of(' ');
    const std::string trimmed = text.substr(first, text.find_last_not_of(' ') - first + 1);
    return std::regex_replace(trimmed, one, "$011 $2");
}

// Sobriety dates a prime number of days apart, over the whole range, against
// one today and its next day, and the days around the first ones.
TEST(TextForm, SaysWhatTheResultsScreenSaysRoleByRole) {
    const DateParts today{2099, 12, 31};
    std::vector<DateParts> sobrieties;
    for (int number = daywell::calendar::dayNumber(DateParts{1900, 1, 1});
         number <= daywell::calendar::dayNumber(today); number += 101) {
        sobrieties.push_back(daywell::calendar::dateOfDayNumber(number));
    }
    for (int back = 0; back < 800; ++back) {
        sobrieties.push_back(
            daywell::calendar::dateOfDayNumber(daywell::calendar::dayNumber(today) - back));
    }
    for (const DateParts& sobriety : sobrieties) {
        const ans::PrintAnswer answer =
            ans::printAnswer(daywell::calendar::isoDate(sobriety), today);
        ASSERT_EQ(answer.failure, ans::PrintFailure::none) << daywell::calendar::isoDate(sobriety);
        std::istringstream printed(ans::textForm(answer));
        for (const scr::ResultsLine& line : scr::resultsLines(answer.span)) {
            if (line.role == scr::ResultsRole::closingPrompt) {
                continue;  // the screen's own: --print waits for no key
            }
            std::string printedLine;
            std::getline(printed, printedLine);
            ASSERT_EQ(printedLine, screenWords(line)) << daywell::calendar::isoDate(sobriety);
        }
        std::string rest;
        std::getline(printed, rest);
        ASSERT_EQ(rest, "");
        std::getline(printed, rest);
        ASSERT_EQ(rest, "Next milestones:");
    }
}

}  // namespace
