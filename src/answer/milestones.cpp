#include "answer/milestones.hpp"

#include <algorithm>
#include <optional>

#include "calendar/day_numbers.hpp"
#include "calendar/elapsed.hpp"
#include "screens/number_text.hpp"

namespace daywell::answer {

namespace {

using calendar::dateOfDayNumber;
using calendar::dayNumber;

// Every mark is worked out as a day number (calendar/day_numbers.hpp) and
// turned into a date once, as its milestone is made.

// A milestone of `count` of `unit` (singular: "hour", "day", "month",
// "year") on day number `number`, named as the answer writes it: "1 year",
// "1,000 days".
Milestone milestone(MilestoneKind kind, int count, const std::string& unit, int number,
                    int todayNumber) {
    return Milestone{kind,       groupedCount(count, unit), count,
                     unit + 's', dateOfDayNumber(number),   number - todayNumber};
}

// The day number of day count `count` (the sobriety date is day 1).
int dayMark(int sobrietyNumber, int count) {
    return sobrietyNumber + count - 1;
}

// The day the last day of the first `months` months falls on, counted by the
// calendar alone: the day before the same day of the month `months` months
// later, or that month's last day when it has no such day. The shown span
// reaches the mark on this day or within a day or two of it.
int calendarMonthsMark(const calendar::DateParts& sobriety, int months) {
    const int monthIndex = sobriety.month - 1 + months;
    const int year = sobriety.year + monthIndex / 12;
    const int month = monthIndex % 12 + 1;
    const int length = calendar::monthLength(month, year);
    if (sobriety.day > length) {
        return dayNumber(calendar::DateParts{year, month, length});
    }
    return dayNumber(calendar::DateParts{year, month, sobriety.day}) - 1;
}

// Whether the span shown on day number `number` has `months` months or more
// (years counted as 12).
bool spanReaches(const calendar::DateParts& sobriety, int number, int months) {
    const std::optional<calendar::ElapsedSpan> span =
        calendar::computeElapsed(dateOfDayNumber(number), sobriety);
    return span && span->years * 12 + span->months >= months;
}

// The day number of the first day whose shown span has `months` months or
// more (years counted as 12), by the rule of milestones.hpp: found from the
// calendar's day, back while the day before reaches it too, then forward
// until a day reaches it. The results screen and the answer show the same
// span, so they say the mark is reached on this day and not the day before.
// Precondition: months at least 1.
int monthsMark(const calendar::DateParts& sobriety, int months) {
    int number = calendarMonthsMark(sobriety, months);
    while (spanReaches(sobriety, number - 1, months)) {
        --number;
    }
    while (!spanReaches(sobriety, number, months)) {
        ++number;
    }
    return number;
}

// The number of years of the first anniversary on or after day number `now`.
// Anniversary N is reached in the sobriety year + N or the year before, so
// none up to today's year - the sobriety year - 1 is reached yet: the search
// starts there rather than at the first.
int nextAnniversaryYears(const calendar::DateParts& sobriety, const calendar::DateParts& today,
                         int now) {
    int years = std::max(1, today.year - sobriety.year - 1);
    while (monthsMark(sobriety, 12 * years) < now) {
        ++years;
    }
    return years;
}

Milestone anniversaryOf(const calendar::DateParts& sobriety, int years, int now) {
    return milestone(MilestoneKind::anniversary, years, "year", monthsMark(sobriety, 12 * years),
                     now);
}

// The customary early marks in order; after them the marks are the
// anniversaries.
std::vector<Milestone> earlyMarks(const calendar::DateParts& sobriety, int start, int now) {
    return {
        milestone(MilestoneKind::mark, 24, "hour", dayMark(start, 1), now),
        milestone(MilestoneKind::mark, 30, "day", dayMark(start, 30), now),
        milestone(MilestoneKind::mark, 60, "day", dayMark(start, 60), now),
        milestone(MilestoneKind::mark, 90, "day", dayMark(start, 90), now),
        milestone(MilestoneKind::mark, 6, "month", monthsMark(sobriety, 6), now),
        milestone(MilestoneKind::mark, 9, "month", monthsMark(sobriety, 9), now),
    };
}

// The round totals of days: 1,000 and 5,000, then every 5,000.
int firstTotal() {
    return 1000;
}
int totalAfter(int total) {
    return total < 5000 ? 5000 : total + 5000;
}

Milestone totalOf(int start, int total, int now) {
    return milestone(MilestoneKind::total, total, "day", dayMark(start, total), now);
}

// Earliest first; milestones of one day keep their order.
void sortByDay(std::vector<Milestone>& milestones) {
    std::stable_sort(
        milestones.begin(), milestones.end(),
        [](const Milestone& a, const Milestone& b) { return a.daysLeft < b.daysLeft; });
}

}  // namespace

std::string groupedCount(long long count, std::string_view unit) {
    std::string text = screens::groupedNumberText(count);
    text += ' ';
    text += unit;
    if (count != 1) {
        text += 's';
    }
    return text;
}

std::vector<Milestone> nextMilestones(const calendar::DateParts& sobriety,
                                      const calendar::DateParts& today) {
    const int start = dayNumber(sobriety);
    const int now = dayNumber(today);

    std::vector<Milestone> found{
        anniversaryOf(sobriety, nextAnniversaryYears(sobriety, today, now), now)};
    const std::vector<Milestone> early = earlyMarks(sobriety, start, now);
    const auto nextEarly = std::find_if(early.begin(), early.end(),
                                        [](const Milestone& m) { return m.daysLeft >= 0; });
    if (nextEarly != early.end()) {
        found.push_back(*nextEarly);
    }

    int total = firstTotal();
    while (dayMark(start, total) < now) {
        total = totalAfter(total);
    }
    found.push_back(totalOf(start, total, now));

    sortByDay(found);
    return found;
}

std::vector<Milestone> milestonesAhead(const calendar::DateParts& sobriety,
                                       const calendar::DateParts& today, int anniversaries) {
    const int start = dayNumber(sobriety);
    const int now = dayNumber(today);

    std::vector<Milestone> found;
    const int first = nextAnniversaryYears(sobriety, today, now);
    for (int years = first; years < first + anniversaries; ++years) {
        found.push_back(anniversaryOf(sobriety, years, now));
    }
    const int last = found.empty() ? -1 : found.back().daysLeft;
    for (const Milestone& mark : earlyMarks(sobriety, start, now)) {
        if (mark.daysLeft >= 0 && mark.daysLeft <= last) {
            found.push_back(mark);
        }
    }
    for (int total = firstTotal(); dayMark(start, total) - now <= last; total = totalAfter(total)) {
        if (dayMark(start, total) >= now) {
            found.push_back(totalOf(start, total, now));
        }
    }

    sortByDay(found);
    return found;
}

const char* kindName(MilestoneKind kind) {
    switch (kind) {
        case MilestoneKind::anniversary:
            return "anniversary";
        case MilestoneKind::mark:
            return "mark";
        case MilestoneKind::total:
            return "total";
    }
    return "mark";
}

}  // namespace daywell::answer
