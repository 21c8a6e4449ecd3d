#include "answer/history.hpp"

#include "calendar/day_numbers.hpp"

namespace daywell::answer {

std::int64_t streakDays(const calendar::DateParts& start, const calendar::DateParts& end) {
    return std::int64_t{calendar::dayNumber(end)} - calendar::dayNumber(start) + 1;
}

std::string historyTextForm(const History& history) {
    (void)history;
    return "\n";
}

std::string historyLineForm(const History& history) {
    (void)history;
    return "\n";
}

std::string historyJsonForm(const History& history) {
    (void)history;
    return "{}\n";
}

}  // namespace daywell::answer
