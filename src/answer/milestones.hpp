// The next milestones of a sober span: the next anniversary, the next of the
// customary early marks and the next round total of days.
//
// The counting rule is the program's own: the sobriety date is day 1. A mark of
// N days falls on day N, the sobriety date plus N - 1 days (24 hours on the
// sobriety date itself, 30 days on the 30th). A mark of N months (or years)
// falls on the last day of the first N months: the day before the same day of
// the month N months later, or that month's last day when it has no such day
// (31 January: the first month ends on 28 or 29 February).
#pragma once

#include <string>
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

// The day a mark of `months` months is reached, by the rule above.
// Precondition: `sobriety` real, from 1900 on; months at least 1.
calendar::DateParts monthsMark(const calendar::DateParts& sobriety, int months);

const char* kindName(MilestoneKind kind);  // "anniversary", "mark", "total"

}  // namespace daywell::answer
