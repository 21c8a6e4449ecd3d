// `daywell --history`: a counter's past streaks, each ended by a restart, its
// current streak and the longest of them all, as text, one line or JSON.
//
// A streak counts both its first and its last day, as the results screen
// counts the sobriety date as day 1: a streak from 2024-01-01 to 2024-01-01 is
// one day long, and the current streak counts today.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "calendar/dates.hpp"

namespace daywell::answer {

// One past streak: its first and last day (both counted), and the note given at its restart.
struct Streak {
    calendar::DateParts start;
    calendar::DateParts end;
    std::optional<std::string> note;

    friend bool operator==(const Streak&, const Streak&) = default;
};

// A counter's history: the past streaks oldest first, the current streak's first day, and today.
struct History {
    std::optional<std::string> name;
    std::vector<Streak> past;
    calendar::DateParts currentStart;
    calendar::DateParts today;
};

// The days from start to end, both counted, through calendar::dayNumber.
// Precondition: real dates, start not after end.
std::int64_t streakDays(const calendar::DateParts& start, const calendar::DateParts& end);

// The forms of a history, each ended by a line feed, the dates in ISO form and
// the days grouped as the totals are ("1 day", "1,000 days"), except in json.
// The longest streak is the longest of the past and the current; the earliest
// of them on a tie. A note's control bytes are shown escaped (shownText) in
// the text and line forms; an empty note shows as none there.
//   text: "Past streaks:" (" none" when there are none), then one streak a
//         line, indented: "  2024-01-01 to 2024-03-04, 64 days: the note";
//         "Current streak: 303 days, since 2024-03-05 (today, 2025-01-01,
//         counted)"; "Longest streak: 303 days, 2024-03-05 to 2025-01-01
//         (the current one)";
//   line: one line a streak, each led by its kind for a script to pick:
//         "past: 2024-01-01 to 2024-03-04, 64 days; note: the note",
//         "current: 2024-03-05 to 2025-01-01 (today), 303 days",
//         "longest: 2024-03-05 to 2025-01-01 (today), 303 days";
//   json: {"name": …, "streaks": [{"start": "2024-01-01", "end": "2024-03-04",
//         "days": 64, "note": … or null}], "current": {"start": …, "days": N},
//         "longest": {"start": …, "end": …, "days": N}}, on one line; the
//         longest's end is today when it is the current streak.
// Precondition: real dates from 1900 on, each streak's start not after its
// end, and the current streak's not after today.
std::string historyTextForm(const History& history);
std::string historyLineForm(const History& history);
std::string historyJsonForm(const History& history);

}  // namespace daywell::answer
