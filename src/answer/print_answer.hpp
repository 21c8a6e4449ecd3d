// `daywell --print`: the answer for a sobriety date without the screens, in the
// forms a shell prompt, a login greeting or a script wants: the results
// screen's texts, one line, the bare total, or JSON; each names the next
// milestones (answer/milestones.hpp). The dates are read and written by
// calendar/date_text.hpp.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/milestones.hpp"
#include "answer/saved.hpp"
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
    // Why not: one line. For PrintFailure::sobriety and afterToday, the reason
    // alone, in the screens' words (screens::sobrietyFault: "February 1991 has
    // no day 30", "it is after today"), which sobrietyRefusalText makes whole.
    std::string error;
    calendar::DateParts sobriety;
    calendar::DateParts today;  // the today given, whether the answer is good or not
    calendar::ElapsedSpan span;
    std::vector<Milestone> milestones;
    // What is saved each sober day, when the counter keeps an amount: set by
    // the caller after printAnswer. The text, line and json forms then add
    // the amount saved over the total days; without it they are as before.
    std::optional<PerDay> perDay;
};

// Checks the pair exactly as the interactive program does and works out the
// span and the next milestones, or says why not: a today outside the years
// 1980 to 2099 (the clock's own range, see calendar::isClockDate), a sobriety text
// that is not a date of either form from 1900 on (calendar::readDateText), or
// a sobriety date after today.
PrintAnswer printAnswer(std::string_view sobrietyText, const calendar::DateParts& today);

// The whole refusal of a sobriety date that `answer` refuses
// (PrintFailure::sobriety or afterToday), one line, the text given shown as
// `shown`: the screens' sentence ("'02-30-1991' cannot be used: February 1991
// has no day 30."), then what to give instead ("Give a real date from
// 1900-01-01 to today (1998-06-15), as YYYY-MM-DD or MM-DD-YYYY.").
std::string sobrietyRefusalText(std::string_view shown, const PrintAnswer& answer);

// The forms of a good answer, each ended by a line feed.
//   text: the results screen's texts one a line, from the congratulation to the
//         encouragement, in singular units where the number is 1, then the
//         next milestones;
//   line: "7 years, 2 months, 27 days (2,645 days); next: 8 years on ...";
//   days: the total number of days alone;
//   json: one object (both dates, the span, the four totals, the milestones).
// With a per-day amount, the text form adds a line "Saved: 12,187.50 EUR (12.50
// EUR a day for 975 days)" before the milestones, the line form "; saved
// 12,187.50 EUR" before its next milestone, and the json object a last member
// "saved": {"per_day": "12.50", "unit": "EUR", "total": "12187.50"}. The days
// form is the bare total for scripts, with or without.
std::string textForm(const PrintAnswer& answer);
std::string lineForm(const PrintAnswer& answer);
std::string daysForm(const PrintAnswer& answer);
std::string jsonForm(const PrintAnswer& answer);

// One counter's answer, named (the unnamed counter, the one Daywell kept before names, has none).
struct NamedAnswer {
    std::optional<std::string> name;
    PrintAnswer answer;
};

// The label the text, line and days forms give the unnamed counter. A name
// never holds parentheses, so it cannot be taken for one.
inline constexpr std::string_view kUnnamedLabel = "(unnamed)";

// The forms of every counter's good answer, in the order given (the caller
// sorts: the unnamed first, then by name), each ended by a line feed; none
// give the empty text, and json "[]". A name's control bytes, which no name
// should hold, are shown escaped (answer::shownText) outside the json.
//   text: for each counter a heading, "== NAME ==", then its text form; a
//         blank line between counters;
//   line: one line per counter: its name, ": ", then its line form;
//   days: one line per counter: its name, a tab, then its total days;
//   json: an array of the usual objects, each with "name" first (null for
//         the unnamed).
std::string allTextForm(const std::vector<NamedAnswer>& answers);
std::string allLineForm(const std::vector<NamedAnswer>& answers);
std::string allDaysForm(const std::vector<NamedAnswer>& answers);
std::string allJsonForm(const std::vector<NamedAnswer>& answers);

}  // namespace daywell::answer
