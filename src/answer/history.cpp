/*
 * Renders a counter's history as text, as labelled lines or as one line of JSON. The three form
 * functions share no state and build their strings from the const History alone. Each walks the
 * past streaks in the order given, then takes the current streak from currentOf and the longest
 * from longestOf, so the forms agree on the figures. All lengths come from streakDays; nothing
 * here sorts or checks the dates, so the header's order and preconditions must already hold.
 */
#include "answer/history.hpp"

#include "answer/milestones.hpp"
#include "answer/texts.hpp"
#include "calendar/date_text.hpp"
#include "calendar/day_numbers.hpp"

namespace daywell::answer {

namespace {

// A streak as the forms name it: the current one ends today and has no note.
struct Shown {
    calendar::DateParts start;
    calendar::DateParts end;
    std::int64_t days = 0;
    bool current = false;
};

Shown currentOf(const History& history) {
    return {history.currentStart, history.today, streakDays(history.currentStart, history.today),
            true};
}

// The longest of the past streaks and the current one; the earliest of them on a tie.
Shown longestOf(const History& history) {
    Shown longest;  // 0 days: every streak is longer
    for (const Streak& streak : history.past) {
        const std::int64_t days = streakDays(streak.start, streak.end);
        // The strict comparison keeps the first of equal streaks, which is the earliest only
        // because past is ordered oldest first.
        if (days > longest.days) {
            longest = {streak.start, streak.end, days, false};
        }
    }
    const Shown current = currentOf(history);
    // A past streak of equal length wins over the current one. With no past streaks the current
    // one wins, being at least 1 day against 0.
    return current.days > longest.days ? current : longest;
}

// "2024-01-01 to 2024-03-04": a streak's first and last day.
std::string span(const calendar::DateParts& start, const calendar::DateParts& end) {
    return calendar::isoDate(start) + " to " + calendar::isoDate(end);
}

// What the text and line forms say of a streak's note: nothing without one.
std::string noted(const std::optional<std::string>& note, std::string_view lead) {
    // The lead is dropped together with a missing or empty note, so no dangling separator is left.
    // The JSON form tests only for presence and so keeps an empty note distinct from null.
    return note && !note->empty() ? std::string(lead) + shownText(*note) : std::string();
}

std::string jsonSpan(const calendar::DateParts& start, const calendar::DateParts& end,
                     std::int64_t days) {
    // The members come without braces so that a caller can add its own, as the note is. The days
    // are left ungrouped because a comma would break the JSON number.
    return "\"start\": \"" + calendar::isoDate(start) + "\", \"end\": \"" + calendar::isoDate(end) +
           "\", \"days\": " + std::to_string(days);
}

}  // namespace

std::int64_t streakDays(const calendar::DateParts& start, const calendar::DateParts& end) {
    // Widened before subtracting, so the arithmetic is 64-bit. The 1 added counts the first day:
    // 2024-01-01 to 2024-03-04 is 63 days apart, hence 64.
    return std::int64_t{calendar::dayNumber(end)} - calendar::dayNumber(start) + 1;
}

std::string historyTextForm(const History& history) {
    std::string out = "Past streaks:";
    if (history.past.empty()) {
        out += " none";
    }
    out += '\n';
    for (const Streak& streak : history.past) {
        out += "  " + span(streak.start, streak.end) + ", " +
               groupedCount(streakDays(streak.start, streak.end), "day") +
               noted(streak.note, ": ") + '\n';
    }
    const Shown current = currentOf(history);
    out += "Current streak: " + groupedCount(current.days, "day") + ", since " +
           calendar::isoDate(current.start) + " (today, " + calendar::isoDate(history.today) +
           ", counted)\n";
    const Shown longest = longestOf(history);
    out += "Longest streak: " + groupedCount(longest.days, "day") + ", " +
           span(longest.start, longest.end) + (longest.current ? " (the current one)" : "") + '\n';
    return out;
}

std::string historyLineForm(const History& history) {
    std::string out;
    for (const Streak& streak : history.past) {
        out += "past: " + span(streak.start, streak.end) + ", " +
               groupedCount(streakDays(streak.start, streak.end), "day") +
               noted(streak.note, "; note: ") + '\n';
    }
    const Shown current = currentOf(history);
    out += "current: " + span(current.start, current.end) + " (today), " +
           groupedCount(current.days, "day") + '\n';
    const Shown longest = longestOf(history);
    out += "longest: " + span(longest.start, longest.end) + (longest.current ? " (today)" : "") +
           ", " + groupedCount(longest.days, "day") + '\n';
    return out;
}

std::string historyJsonForm(const History& history) {
    std::string out =
        "{\"name\": " + (history.name ? jsonString(*history.name) : "null") + ", \"streaks\": [";
    // Empty before the first streak only, so no comma trails and an empty past gives [].
    const char* separator = "";
    for (const Streak& streak : history.past) {
        out += separator;
        out += "{" + jsonSpan(streak.start, streak.end, streakDays(streak.start, streak.end)) +
               ", \"note\": " + (streak.note ? jsonString(*streak.note) : "null") + "}";
        separator = ", ";
    }
    const Shown current = currentOf(history);
    const Shown longest = longestOf(history);
    return out + "], \"current\": {\"start\": \"" + calendar::isoDate(current.start) +
           "\", \"days\": " + std::to_string(current.days) + "}, \"longest\": {" +
           jsonSpan(longest.start, longest.end, longest.days) + "}}\n";
}

}  // namespace daywell::answer
