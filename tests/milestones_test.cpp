// The next milestones. A milestone falls on the first day whose shown span
// reaches it: marks of days (and 24 hours) on the sobriety date plus N - 1
// days, worked out with std::chrono; marks of months and years on the first
// day the span computeElapsed shows (the one on the results screen) has that
// many months, checked on the day and on the day before.
#include "answer/milestones.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "calendar/elapsed.hpp"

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

// How much of a milestone named "N days", "N months", "N years" or "24 hours"
// the span from `sobriety` to `when` has, against what it needs: days against
// the total, months against years * 12 + months. Nothing reached before the
// sobriety date.
struct Progress {
    long long have = 0;
    long long need = 0;
};

Progress progress(const DateParts& sobriety, sys_days when, std::string name) {
    std::erase(name, ',');
    const long long count = std::stoll(name);
    const std::string unit = name.substr(name.find(' ') + 1);
    const std::optional<daywell::calendar::ElapsedSpan> span =
        daywell::calendar::computeElapsed(parts(when), sobriety);
    if (unit == "hours") {
        return {span ? span->totalDays * 24LL : 0, count};
    }
    if (unit == "days" || unit == "day") {
        return {span ? span->totalDays : 0, count};
    }
    const long long months = unit.starts_with("year") ? 12 * count : count;
    return {span ? span->years * 12LL + span->months : 0, months};
}

// The span reaches the milestone on its day and not on the day before.
void expectFirstDayReached(const DateParts& sobriety, const Milestone& m) {
    const sys_days when = chronoDay(m.date);
    const Progress on = progress(sobriety, when, m.name);
    const Progress before = progress(sobriety, when - days{1}, m.name);
    EXPECT_GE(on.have, on.need) << m.name << " not reached on its day";
    EXPECT_LT(before.have, before.need) << m.name << " already reached the day before";
}

struct Case {
    DateParts sobriety;
    DateParts today;
    std::vector<std::string> names;  // earliest first
};

TEST(Milestones, TheNextOnesFallOnTheFirstDayTheSpanReachesThem) {
    const std::vector<Case> cases = {
        // The README's example.
        {{1991, 3, 20}, {1998, 6, 15}, {"8 years", "5,000 days"}},
        // The first day: 24 hours today; a 29 February's first year ends on 28 February.
        {{2024, 2, 29}, {2024, 2, 29}, {"24 hours", "1 year", "1,000 days"}},
        // A 31st: the first year is reached on the 30th.
        {{2001, 1, 31}, {2001, 1, 31}, {"24 hours", "1 year", "1,000 days"}},
        // Six months from a 31st, in a month that has one.
        {{2001, 1, 31}, {2001, 5, 1}, {"6 months", "1 year", "1,000 days"}},
        // Six months from 31 August: 5 months, 29 days on 28 February, 6 months on 1 March.
        {{2000, 8, 31}, {2000, 12, 1}, {"6 months", "1 year", "1,000 days"}},
        // The first year from 1 March is reached on 1 March 2004, after the leap day.
        {{2003, 3, 1}, {2003, 3, 2}, {"30 days", "1 year", "1,000 days"}},
        // Across the year's end: 30 days gone, 60 days on 28 February 2000.
        {{1999, 12, 31}, {2000, 1, 30}, {"60 days", "1 year", "1,000 days"}},
        // 90 days, on the 90th day itself.
        {{2010, 1, 1}, {2010, 3, 31}, {"90 days", "1 year", "1,000 days"}},
        // Nine months from 31 May: first shown on 1 March.
        {{2020, 5, 31}, {2020, 12, 1}, {"9 months", "1 year", "1,000 days"}},
        // A leap-day sobriety date's fourth year ends on 28 February 2000.
        {{1996, 2, 29}, {1999, 6, 1}, {"4 years", "5,000 days"}},
        // Exactly on a round total.
        {{1995, 1, 1}, {1997, 9, 26}, {"1,000 days", "3 years"}},
        // Past 10,000 days the totals go by 5,000.
        {{1960, 7, 4}, {1998, 6, 15}, {"38 years", "15,000 days"}},
        // The longest span the dates allow: 199 years, 11 months, 31 days today, so
        // the 200th year is shown first tomorrow.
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
            EXPECT_EQ(got[i].daysLeft, (chronoDay(got[i].date) - chronoDay(c.today)).count());
            EXPECT_GE(got[i].daysLeft, 0);
            expectFirstDayReached(c.sobriety, got[i]);
            if (c.names[i].ends_with(" days") || c.names[i] == "24 hours") {
                // Day N is the sobriety date plus N - 1 days, by std::chrono.
                std::string count = c.names[i];
                std::erase(count, ',');
                const int n = c.names[i] == "24 hours" ? 1 : std::stoi(count);
                EXPECT_EQ(got[i].date, parts(chronoDay(c.sobriety) + days{n - 1}));
            }
        }
    }
}

// The days the anniversary falls on where the span shows it first: a 1st of
// the month completes its years on the 1st, the day after the calendar's last
// day of the year (on which the span still shows 11 months and 30 or 31 days).
TEST(Milestones, AnAnniversaryFallsOnTheFirstDayTheSpanShowsIt) {
    struct Pinned {
        DateParts sobriety;
        DateParts today;
        DateParts anniversary;
        int daysLeft;
    };
    const std::vector<Pinned> pinned = {
        {{2005, 8, 1}, {2012, 7, 31}, {2012, 8, 1}, 1},
        {{2020, 3, 1}, {2027, 2, 28}, {2027, 3, 1}, 1},
        {{2026, 1, 1}, {2026, 1, 15}, {2027, 1, 1}, 351},
        {{1991, 3, 20}, {1998, 6, 15}, {1999, 3, 19}, 277},
        {{2024, 2, 29}, {2024, 3, 1}, {2025, 2, 28}, 364},
    };
    for (const Pinned& p : pinned) {
        const std::vector<Milestone> got = daywell::answer::nextMilestones(p.sobriety, p.today);
        const auto anniversary = std::find_if(got.begin(), got.end(), [](const Milestone& m) {
            return m.kind == daywell::answer::MilestoneKind::anniversary;
        });
        ASSERT_NE(anniversary, got.end());
        EXPECT_EQ(anniversary->date, p.anniversary) << anniversary->name;
        EXPECT_EQ(anniversary->daysLeft, p.daysLeft);
    }
}

// Every sobriety date of 2000 to 2003, asked about on its own day, then 40
// and 200 days on: every milestone named is reached on its day by the span
// the program shows, and not on the day before.
TEST(Milestones, EveryMilestoneOfFourYearsIsTheFirstDayTheSpanReachesIt) {
    const std::vector<int> daysOn = {0, 40, 200};
    int checked = 0;
    for (sys_days sobrietyDay = sys_days{year{2000} / January / 1};
         sobrietyDay <= sys_days{year{2003} / December / 31}; sobrietyDay += days{1}) {
        const DateParts sobriety = parts(sobrietyDay);
        for (const int on : daysOn) {
            const std::vector<Milestone> got =
                daywell::answer::nextMilestones(sobriety, parts(sobrietyDay + days{on}));
            for (const Milestone& m : got) {
                SCOPED_TRACE(std::to_string(sobriety.year) + "-" + std::to_string(sobriety.month) +
                             "-" + std::to_string(sobriety.day) + " + " + std::to_string(on) +
                             ": " + m.name);
                expectFirstDayReached(sobriety, m);
                ++checked;
            }
        }
    }
    EXPECT_GE(checked, 1461 * 3 * 2);
}

// The milestones ahead (the calendar file's) are those nextMilestones names as
// the days go by: asked on today, then on the day after the earliest it names,
// and so on, up to the tenth anniversary to come. Sobriety dates 37 days apart
// over 1980 to 2010, the 1st of a month and 29 February among them, each asked
// about 0, 200 and 3,000 days on.
TEST(Milestones, TheOnesAheadAreTheNextOnesAsTheDaysGoBy) {
    std::vector<DateParts> sobrieties;
    for (sys_days sobrietyDay = sys_days{year{1980} / January / 1};
         sobrietyDay <= sys_days{year{2010} / December / 31}; sobrietyDay += days{37}) {
        const DateParts sobriety = parts(sobrietyDay);
        sobrieties.push_back(sobriety);
        sobrieties.push_back(DateParts{sobriety.year, sobriety.month, 1});
        if (sobriety.year % 4 == 0) {
            sobrieties.push_back(DateParts{sobriety.year, 2, 29});
        }
    }
    int checked = 0;
    for (const DateParts& sobriety : sobrieties) {
        for (const int on : {0, 200, 3000}) {
            const sys_days today = chronoDay(sobriety) + days{on};
            const std::vector<Milestone> ahead =
                daywell::answer::milestonesAhead(sobriety, parts(today), 10);
            SCOPED_TRACE(std::to_string(sobriety.year) + "-" + std::to_string(sobriety.month) +
                         "-" + std::to_string(sobriety.day) + " + " + std::to_string(on));
            std::vector<int> years;
            for (const Milestone& m : ahead) {
                if (m.kind == daywell::answer::MilestoneKind::anniversary) {
                    years.push_back(m.count);
                }
            }
            ASSERT_EQ(years.size(), 10U);
            for (std::size_t i = 1; i < years.size(); ++i) {
                ASSERT_EQ(years[i], years[0] + static_cast<int>(i));
            }
            const sys_days last = chronoDay(ahead.back().date);

            std::vector<Milestone> walked;
            for (sys_days asked = today; asked <= last;) {
                const std::vector<Milestone> next =
                    daywell::answer::nextMilestones(sobriety, parts(asked));
                for (Milestone m : next) {
                    m.daysLeft = (chronoDay(m.date) - today).count();
                    if (chronoDay(m.date) <= last &&
                        std::find(walked.begin(), walked.end(), m) == walked.end()) {
                        walked.push_back(m);
                    }
                }
                asked = chronoDay(next.front().date) + days{1};
            }
            std::stable_sort(
                walked.begin(), walked.end(),
                [](const Milestone& a, const Milestone& b) { return a.daysLeft < b.daysLeft; });
            ASSERT_EQ(ahead.size(), walked.size());
            for (std::size_t i = 0; i < ahead.size(); ++i) {
                EXPECT_EQ(ahead[i].name, walked[i].name);
                EXPECT_EQ(ahead[i], walked[i]) << ahead[i].name;
                EXPECT_EQ(ahead[i].daysLeft, (chronoDay(ahead[i].date) - today).count());
                expectFirstDayReached(sobriety, ahead[i]);
            }
            ++checked;
        }
    }
    EXPECT_GE(checked, 600);
}

}  // namespace
