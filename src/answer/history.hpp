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

// The forms of a history, each ended by a line feed.
std::string historyTextForm(const History& history);
std::string historyLineForm(const History& history);
std::string historyJsonForm(const History& history);

}  // namespace daywell::answer
