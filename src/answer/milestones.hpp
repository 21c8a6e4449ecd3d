// The next milestones of a sober span: the next anniversary, the next of the
// customary early marks and the next round total of days.
//
// A milestone falls on the first day whose shown span (calendar::computeElapsed)
// reaches it, so the results screen says it is reached on that day and not on
// the day before. The sobriety date is day 1: a mark of N days (or 24 hours)
// falls on the first day the total is N or more, the sobriety date plus N - 1
// days. A mark of N months falls on the first day years * 12 + months is N or
// more, N years on the first day the years are N or more: mostly the day
// before the same day of the month N months later, but for a sobriety date on
// the 1st of a month the day after (2026-01-01 shows 0 years, 11 months, 31
// days on 2026-12-31 and 1 year on 2027-01-01).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "calendar/dates.hpp"

namespace daywell::answer {

enum class MilestoneKind {
    anniversary,  // N years
    mark,         // 24 hours, 30, 60 and 90 days, 6 and 9 months, then yearly
    total,        // 1,000 and 5,000 days, then every 5,000 days
};

struct Milestone {
    MilestoneKind kind = MilestoneKind::mark;
    std::string name;          // "24 hours", "30 days", "6 months", "8 years", "1,000 days"
    int count = 0;             // the name's number: 24, 30, 6, 8, 1000
    std::string unit;          // the name's unit, always plural: "hours", "days", "months", "years"
    calendar::DateParts date;  // the day it is reached
    int daysLeft = 0;          // from today to that day; 0 when it is today

    friend bool operator==(const Milestone&, const Milestone&) = default;
};

// The next milestones on or after `today`, earliest first: the next
// anniversary, the next customary mark (left out when it is that anniversary)
// and the next round total. Precondition: both real dates from 1900 on, the
// sobriety date not after today.
std::vector<Milestone> nextMilestones(const calendar::DateParts& sobriety,
                                      const calendar::DateParts& today);

// The milestones on or after `today` up to the day of the `anniversaries`-th
// anniversary to come, earliest first: those anniversaries, the customary early
// marks not yet passed and the round totals of days, each on the day
// nextMilestones names it. Same precondition; `anniversaries` at least 1.
std::vector<Milestone> milestonesAhead(const calendar::DateParts& sobriety,
                                       const calendar::DateParts& today, int anniversaries);

// A count in groups of three and its unit, in the singular for 1: "1 day",
// "2,645 days". The milestones' names are written so.
std::string groupedCount(long long count, std::string_view unit);

const char* kindName(MilestoneKind kind);  // "anniversary", "mark", "total"

}  // namespace daywell::answer
