// `daywell --print`: the answer for a sobriety date without the screens, in the
// forms a shell prompt, a login greeting or a script wants: the results
// screen's texts, one line, the bare total, or JSON; each names the next
// milestones (answer/milestones.hpp). The dates are read and written by
// calendar/date_text.hpp.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "answer/milestones.hpp"
#include "calendar/dates.hpp"
#include "calendar/elapsed.hpp"

namespace daywell::answer {

enum class PrintFailure {
    none,        // a good answer
    today,       // today's date is outside 1980 to 2099
    sobriety,    // the text is not a sobriety date of either form the checks accept
    afterToday,  // the sobriety date is after today
};

// The answer, good when `failure` is none; the dates, the span and the
// milestones are then filled in, and otherwise `error` is.
struct PrintAnswer {
    PrintFailure failure = PrintFailure::none;
    // Why not: one line. For PrintFailure::sobriety it follows the text given,
    // which it does not repeat (the caller shows it, quoted).
    std::string error;
    calendar::DateParts sobriety;
    calendar::DateParts today;
    calendar::ElapsedSpan span;
    std::vector<Milestone> milestones;
};

// Checks the pair exactly as the interactive program does and works out the
// span and the next milestones, or says why not: a today outside the years
// 1980 to 2099 (the clock's own range, see entry::isClockDate), a sobriety text
// that is not a date of either form from 1900 on (calendar::readDateText), or
// a sobriety date after today.
PrintAnswer printAnswer(std::string_view sobrietyText, const calendar::DateParts& today);

// The forms of a good answer, each ended by a line feed.
//   text: the results screen's texts one a line, from the congratulation to the
//         encouragement, in singular units where the number is 1, then the
//         next milestones;
//   line: "7 years, 2 months, 27 days (2,645 days); next: 8 years on ...";
//   days: the total number of days alone;
//   json: one object (both dates, the span, the four totals, the milestones).
std::string textForm(const PrintAnswer& answer);
std::string lineForm(const PrintAnswer& answer);
std::string daysForm(const PrintAnswer& answer);
std::string jsonForm(const PrintAnswer& answer);

}  // namespace daywell::answer
