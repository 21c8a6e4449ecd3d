// A counter's history: the days of a streak, both ends counted, and the
// forms --history prints, for a small history and for which streak is the
// longest.
#include "answer/history.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

namespace ans = daywell::answer;
using daywell::calendar::DateParts;

// Each expected count comes from the standard library's calendar, not from numbers worked out by
// hand. The pairs cover a single day (1), the end of February in a leap year (3) and in a common
// year (2), 1900 to 2099 with 1900 not a leap year and 2000 one, and the step across 1970-01-01,
// where sys_days goes from -1 to 0.
TEST(StreakDays, CountsBothEndsAsStdChronoDoes) {
    const std::pair<DateParts, DateParts> cases[] = {
        {{2024, 1, 1}, {2024, 1, 1}},   {{2024, 2, 28}, {2024, 3, 1}},
        {{2023, 2, 28}, {2023, 3, 1}},  {{1900, 1, 1}, {2099, 12, 31}},
        {{1999, 12, 31}, {2000, 3, 1}}, {{1969, 12, 31}, {1970, 1, 1}},
    };
    using std::chrono::sys_days;
    using std::chrono::year_month_day;
    // The conversion to sys_days does not reject an impossible day such as February 30, so a pair
    // added to the cases must hold real dates.
    const auto chrono = [](const DateParts& d) {
        return sys_days(year_month_day(std::chrono::year(d.year),
                                       std::chrono::month(static_cast<unsigned>(d.month)),
                                       std::chrono::day(static_cast<unsigned>(d.day))));
    };
    for (const auto& [start, end] : cases) {
        // Subtracting two sys_days leaves out one end, hence the + 1: a streak that starts and
        // ends on the same day gives 0 + 1 = 1.
        EXPECT_EQ(ans::streakDays(start, end), (chrono(end) - chrono(start)).count() + 1)
            << start.year << "-" << start.month << "-" << start.day;
    }
}

// Two streaks ended by restarts, the first with a note of two lines, and the
// current one, as long as the second.
ans::History twoRestarts() {
    ans::History history;
    history.name = "Alcohol";
    // Each streak starts the day after the one before it ended. The second has 30 days in January,
    // 29 in February and 4 in March: 63.
    history.past = {
        {{2023, 12, 1}, {2024, 1, 1}, "a bad\nweek"},
        {{2024, 1, 2}, {2024, 3, 4}, std::nullopt},
    };
    history.currentStart = {2024, 3, 5};
    // Today closes the current streak: 27 days of March, 30 of April and 6 of May make 63. Another
    // date here would break the tie the expected forms rely on.
    history.today = {2024, 5, 6};
    return history;
}

TEST(HistoryForms, AreTheseForTwoRestarts) {
    const ans::History history = twoRestarts();
    EXPECT_EQ(ans::historyTextForm(history),
              "Past streaks:\n"
              "  2023-12-01 to 2024-01-01, 32 days: a bad\\x0Aweek\n"
              "  2024-01-02 to 2024-03-04, 63 days\n"
              "Current streak: 63 days, since 2024-03-05 (today, 2024-05-06, counted)\n"
              "Longest streak: 63 days, 2024-01-02 to 2024-03-04\n");
    // A streak without a note has no "note:" part here, while the JSON form gives null.
    EXPECT_EQ(ans::historyLineForm(history),
              "past: 2023-12-01 to 2024-01-01, 32 days; note: a bad\\x0Aweek\n"
              "past: 2024-01-02 to 2024-03-04, 63 days\n"
              "current: 2024-03-05 to 2024-05-06 (today), 63 days\n"
              "longest: 2024-01-02 to 2024-03-04, 63 days\n");
    EXPECT_EQ(
        ans::historyJsonForm(history),
        R"({"name": "Alcohol", "streaks": [)"
        R"({"start": "2023-12-01", "end": "2024-01-01", "days": 32, "note": "a bad\u000Aweek"}, )"
        R"({"start": "2024-01-02", "end": "2024-03-04", "days": 63, "note": null}], )"
        R"("current": {"start": "2024-03-05", "days": 63}, )"
        R"("longest": {"start": "2024-01-02", "end": "2024-03-04", "days": 63}})"
        "\n");
}

// The name is left unset and there are no past streaks, so the current one is also the longest,
// and one day takes the singular.
TEST(HistoryForms, AreTheseWithoutARestart) {
    ans::History history;
    history.currentStart = {2024, 5, 6};
    history.today = {2024, 5, 6};
    EXPECT_EQ(ans::historyTextForm(history),
              "Past streaks: none\n"
              "Current streak: 1 day, since 2024-05-06 (today, 2024-05-06, counted)\n"
              "Longest streak: 1 day, 2024-05-06 to 2024-05-06 (the current one)\n");
    EXPECT_EQ(ans::historyLineForm(history),
              "current: 2024-05-06 to 2024-05-06 (today), 1 day\n"
              "longest: 2024-05-06 to 2024-05-06 (today), 1 day\n");
    EXPECT_EQ(ans::historyJsonForm(history),
              R"({"name": null, "streaks": [], "current": {"start": "2024-05-06", "days": 1}, )"
              R"("longest": {"start": "2024-05-06", "end": "2024-05-06", "days": 1}})"
              "\n");
}

// The longest is the earliest of the longest streaks, the current one among them.
TEST(HistoryForms, NameTheEarliestOfTheLongest) {
    struct Case {
        const char* what;
        DateParts today;
        const char* longest;
    };
    // Past: 10, 20 and 20 days, from 2024-01-01; the current streak from 2024-02-20.
    const Case cases[] = {
        {"a past one, the first of two equal", {2024, 3, 1}, "2024-01-11 to 2024-01-30, 20 days"},
        {"a past one, equal to the current", {2024, 3, 10}, "2024-01-11 to 2024-01-30, 20 days"},
        {"the current one, longer", {2024, 3, 11}, "2024-02-20 to 2024-03-11 (today), 21 days"},
    };
    for (const Case& c : cases) {
        ans::History history;
        history.past = {
            {{2024, 1, 1}, {2024, 1, 10}, std::nullopt},
            {{2024, 1, 11}, {2024, 1, 30}, std::nullopt},
            {{2024, 1, 31}, {2024, 2, 19}, std::nullopt},
        };
        history.currentStart = {2024, 2, 20};
        // Only today varies: the current streak is 11 days on March 1, 20 on March 10, which ties,
        // and 21 on March 11.
        history.today = c.today;
        const std::string line = ans::historyLineForm(history);
        // The "longest: " prefix matters, as the same dates and days also stand on a "past: " or
        // "current: " line; the newline makes the match run to the line's end.
        EXPECT_NE(line.find(std::string("longest: ") + c.longest + "\n"), std::string::npos)
            << c.what << ":\n"
            << line;
    }
}

}  // namespace
