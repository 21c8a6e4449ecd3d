// The next milestones, their dates worked out with std::chrono by the rule the
// README states (the sobriety date is day 1; N days fall on the sobriety date
// plus N - 1 days; N months on the day before the same day N months later, or
// on that month's last day when it has no such day). The table names the
// milestones expected; std::chrono gives their dates and the days left.
#include "answer/milestones.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using daywell::answer::Milestone;
using daywell::calendar::DateParts;
using namespace std::chrono;

sys_days chronoDay(const DateParts& d) {
    return sys_days{year{d.year} / month{static_cast<unsigned>(d.month)} /
                    day{static_cast<unsigned>(d.day)}};
}

DateParts parts(sys_days when) {
    const year_month_day ymd{when};
    return DateParts{static_cast<int>(ymd.year()), static_cast<int>(unsigned{ymd.month()}),
                     static_cast<int>(unsigned{ymd.day()})};
}

// The day a milestone named "N days", "N months", "N years" or "24 hours" is
// reached, by std::chrono.
sys_days chronoMilestone(const DateParts& sobriety, std::string name) {
    std::erase(name, ',');
    const int count = std::stoi(name);
    const std::string unit = name.substr(name.find(' ') + 1);
    const sys_days start = chronoDay(sobriety);
    if (unit == "hours") {
        return start + days{count / 24 - 1};
    }
    if (unit == "days" || unit == "day") {
        return start + days{count - 1};
    }
    const int monthCount = unit.starts_with("year") ? 12 * count : count;
    const year_month_day later = year_month_day{start} + months{monthCount};
    if (later.ok()) {
        return sys_days{later} - days{1};
    }
    return sys_days{later.year() / later.month() / last};
}

struct Case {
    DateParts sobriety;
    DateParts today;
    std::vector<std::string> names;  // earliest first
};

TEST(Milestones, TheNextOnesFallOnTheDatesStdChronoGives) {
    const std::vector<Case> cases = {
        // The README's example.
        {{1991, 3, 20}, {1998, 6, 15}, {"8 years", "5,000 days"}},
        // The first day: 24 hours today; a 29 February's first year ends on 28 February.
        {{2024, 2, 29}, {2024, 2, 29}, {"24 hours", "1 year", "1,000 days"}},
        // A 31st: the first year ends on the 30th.
        {{2001, 1, 31}, {2001, 1, 31}, {"24 hours", "1 year", "1,000 days"}},
        // Six months from a 31st, in a month that has one.
        {{2001, 1, 31}, {2001, 5, 1}, {"6 months", "1 year", "1,000 days"}},
        // Six months from 31 August end on the last day of February.
        {{2000, 8, 31}, {2000, 12, 1}, {"6 months", "1 year", "1,000 days"}},
        // The first year from 1 March ends on a leap day.
        {{2003, 3, 1}, {2003, 3, 2}, {"30 days", "1 year", "1,000 days"}},
        // Across the year's end: 30 days gone, 60 days on 28 February 2000.
        {{1999, 12, 31}, {2000, 1, 30}, {"60 days", "1 year", "1,000 days"}},
        // 90 days, on the 90th day itself.
        {{2010, 1, 1}, {2010, 3, 31}, {"90 days", "1 year", "1,000 days"}},
        // Nine months from 31 May end on 28 February.
        {{2020, 5, 31}, {2020, 12, 1}, {"9 months", "1 year", "1,000 days"}},
        // A leap-day sobriety date's fourth year ends on 28 February 2000.
        {{1996, 2, 29}, {1999, 6, 1}, {"4 years", "5,000 days"}},
        // Exactly on a round total.
        {{1995, 1, 1}, {1997, 9, 26}, {"1,000 days", "3 years"}},
        // Past 10,000 days the totals go by 5,000.
        {{1960, 7, 4}, {1998, 6, 15}, {"38 years", "15,000 days"}},
        // The longest span the dates allow: its 200th year ends today.
        {{1900, 1, 1}, {2099, 12, 31}, {"200 years", "75,000 days"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sobriety.year) + "-" + std::to_string(c.sobriety.month) +
                     "-" + std::to_string(c.sobriety.day) + " on " + std::to_string(c.today.year) +
                     "-" + std::to_string(c.today.month) + "-" + std::to_string(c.today.day));
        const std::vector<Milestone> got = daywell::answer::nextMilestones(c.sobriety, c.today);
        ASSERT_EQ(got.size(), c.names.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(c.names[i]);
            EXPECT_EQ(got[i].name, c.names[i]);
            const sys_days when = chronoMilestone(c.sobriety, c.names[i]);
            EXPECT_EQ(got[i].date, parts(when));
            EXPECT_EQ(got[i].daysLeft, (when - chronoDay(c.today)).count());
            EXPECT_GE(got[i].daysLeft, 0);
        }
    }
}

}  // namespace
