#include "answer/print_answer.hpp"

#include "answer/texts.hpp"
#include "calendar/date_text.hpp"
#include "screens/notices.hpp"
#include "screens/number_text.hpp"
#include "screens/results_screen.hpp"

namespace daywell::answer {

namespace {

constexpr const char* kForms = "as YYYY-MM-DD or MM-DD-YYYY";

// Strips spaces only, not tabs or line feeds. Text of nothing but spaces returns early, because
// substr throws when its start is npos.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// "1 year", "2 years": the count as the screen writes it, and the unit in the
// singular for 1. The totals are written as groupedCount writes them.
std::string counted(long long count, std::string_view unit) {
    // Spaces around the screen's number text are dropped here, so a count can stand in running
    // text with exactly one space before its unit.
    return trimmed(screens::printedNumberText(count)) + ' ' + std::string(unit) +
           (count == 1 ? "" : "s");
}

// Expects daysLeft of 0 or more, which nextMilestones ensures by taking only marks on or after
// today: 0 gives "today", 1 gives "in 1 day", 1000 gives "in 1,000 days".
std::string when(const Milestone& milestone) {
    return milestone.daysLeft == 0 ? "today" : "in " + groupedCount(milestone.daysLeft, "day");
}

std::string milestoneText(const Milestone& milestone) {
    return milestone.name + " on " + calendar::formatDate(milestone.date) + ", " + when(milestone);
}

// "12,187.50 EUR", "182.35": an amount grouped, and its unit when there is one.
std::string amountText(std::string_view amount, const PerDay& perDay) {
    return groupedAmount(amount) + (perDay.unit.empty() ? "" : " " + shownText(perDay.unit));
}

// What was saved over the answer's total days, grouped, with the unit.
std::string savedText(const PrintAnswer& answer) {
    return amountText(savedTotal(*answer.perDay, answer.span.totalDays), *answer.perDay);
}

// The json object of a good answer, its members after `lead` (a first member
// and its comma, or nothing).
std::string jsonObject(const PrintAnswer& answer, std::string_view lead) {
    const calendar::Totals totals = calendar::totalsOf(answer.span);
    // The dates are ISO dates and the milestones' names digits, letters,
    // spaces, ',' and '-', nothing JSON would need escaped; the texts a user
    // gave are written by jsonString.
    std::string out = "{" + std::string(lead);
    out += "\"sobriety_date\": \"" + calendar::isoDate(answer.sobriety) + "\", \"today\": \"" +
           calendar::isoDate(answer.today) + "\", \"years\": " + std::to_string(answer.span.years) +
           ", \"months\": " + std::to_string(answer.span.months) +
           ", \"days\": " + std::to_string(answer.span.days) +
           ", \"total_days\": " + std::to_string(totals.days) +
           ", \"total_hours\": " + std::to_string(totals.hours) +
           ", \"total_minutes\": " + std::to_string(totals.minutes) +
           ", \"total_seconds\": " + std::to_string(totals.seconds) + ", \"milestones\": [";
    const char* separator = "";
    for (const Milestone& milestone : answer.milestones) {
        out += separator;
        out += "{\"kind\": \"" + std::string(kindName(milestone.kind)) + "\", \"name\": \"" +
               milestone.name + "\", \"count\": " + std::to_string(milestone.count) +
               ", \"unit\": \"" + milestone.unit + "\", \"date\": \"" +
               calendar::isoDate(milestone.date) +
               "\", \"days_left\": " + std::to_string(milestone.daysLeft) + "}";
        separator = ", ";
    }
    out += "]";
    if (answer.perDay) {
        out += ", \"saved\": {\"per_day\": " + jsonString(answer.perDay->amount) +
               ", \"unit\": " + jsonString(answer.perDay->unit) +
               ", \"total\": " + jsonString(savedTotal(*answer.perDay, answer.span.totalDays)) +
               "}";
    }
    return out + "}";
}

// The label of a counter in the text, line and days forms.
std::string label(const NamedAnswer& named) {
    return named.name ? shownText(*named.name) : std::string(kUnnamedLabel);
}

}  // namespace

PrintAnswer printAnswer(std::string_view sobrietyText, const calendar::DateParts& today) {
    PrintAnswer answer;
    answer.today = today;
    if (!calendar::isClockDate(today)) {
        answer.failure = PrintFailure::today;
        answer.error = "today's date " + calendar::isoDate(today) + " is outside the years " +
                       std::to_string(calendar::kFirstClockYear) + " to " +
                       std::to_string(calendar::kLastClockYear) + " that Daywell counts to";
        return answer;
    }
    const auto sobriety = calendar::dateTextParts(sobrietyText);
    if (!sobriety) {
        // Neither form: of another length, or ten characters no date holds.
        answer.failure = PrintFailure::sobriety;
        answer.error = sobrietyText.size() != calendar::kDateTextLength
                           ? screens::sobrietyFault(calendar::DateFault::sobrietyLength, today,
                                                    calendar::splitDate(sobrietyText), sobrietyText)
                           : std::string(screens::kNotADate);
        return answer;
    }
    // A text of either form is as long as the sobriety field: the pair then
    // passes the interactive program's own checks as the typed date would, and
    // is refused for the same reason.
    const calendar::DateFault fault = calendar::findDateFault(today, *sobriety, sobrietyText);
    if (fault != calendar::DateFault::none) {
        answer.failure = PrintFailure::sobriety;
        answer.error = screens::sobrietyFault(fault, today, *sobriety, sobrietyText);
        return answer;
    }
    const auto span = calendar::computeElapsed(today, *sobriety);
    if (!span) {
        answer.failure = PrintFailure::afterToday;
        answer.error = screens::sobrietyFault(calendar::DateFault::sobrietyAfterToday, today,
                                              *sobriety, sobrietyText);
        return answer;
    }
    answer.sobriety = *sobriety;
    answer.span = *span;
    answer.milestones = nextMilestones(*sobriety, today);
    return answer;
}

std::string sobrietyRefusalText(std::string_view shown, const PrintAnswer& answer) {
    return screens::refusal(shown, answer.error) + " Give a real date from 1900-01-01 to today (" +
           calendar::isoDate(answer.today) + "), " + kForms + ".";
}

std::string textForm(const PrintAnswer& answer) {
    // The results screen's texts, one a line, by role; the closing prompt is
    // the screen's own, as --print waits for no key.
    std::string out;
    const auto line = [&out](std::string_view text) {
        out += text;
        out += '\n';
    };
    line(screens::kCongratulation);
    line(screens::kLeadIn);
    const auto span = screens::spanCounts(answer.span);
    std::string spanLine;
    for (std::size_t at = 0; at < span.size(); ++at) {
        spanLine += at > 0 ? " " : "";
        spanLine += counted(span[at], screens::kSpanWording[at].unit);
        spanLine += screens::kSpanWording[at].after;
    }
    line(spanLine);
    const auto totals = screens::totalCounts(answer.span);
    for (std::size_t at = 0; at < totals.size(); ++at) {
        std::string total(at == 0 ? screens::kTotalsLeadIn : std::string_view());
        total += groupedCount(totals[at], screens::kTotalsWording[at].unit);
        total += screens::kTotalsWording[at].after;
        line(total);
    }
    line(screens::kPraise);
    line(screens::kEncouragement);
    if (answer.perDay) {
        out += "\nSaved: " + savedText(answer) + " (" +
               amountText(answer.perDay->amount, *answer.perDay) + " a day for " +
               groupedCount(answer.span.totalDays, "day") + ")\n";
    }
    out += "\nNext milestones:\n";
    for (const Milestone& milestone : answer.milestones) {
        out += milestoneText(milestone) + '\n';
    }
    return out;
}

std::string lineForm(const PrintAnswer& answer) {
    const auto span = screens::spanCounts(answer.span);
    std::string out;
    for (std::size_t at = 0; at < span.size(); ++at) {
        out += at > 0 ? ", " : "";
        out += counted(span[at], screens::kSpanWording[at].unit);
    }
    out += " (" + groupedCount(answer.span.totalDays, screens::kTotalsWording[0].unit) + ")";
    if (answer.perDay) {
        out += "; saved " + savedText(answer);
    }
    if (!answer.milestones.empty()) {
        out += "; next: " + milestoneText(answer.milestones.front());
    }
    return out + '\n';
}

std::string daysForm(const PrintAnswer& answer) {
    // Written without grouping, so 2645 days prints as 2645 and a script can read it as a number.
    return std::to_string(answer.span.totalDays) + '\n';
}

std::string jsonForm(const PrintAnswer& answer) {
    return jsonObject(answer, "") + '\n';
}

std::string allTextForm(const std::vector<NamedAnswer>& answers) {
    std::string out;
    for (const NamedAnswer& named : answers) {
        out += out.empty() ? "" : "\n";
        out += "== " + label(named) + " ==\n" + textForm(named.answer);
    }
    return out;
}

std::string allLineForm(const std::vector<NamedAnswer>& answers) {
    std::string out;
    for (const NamedAnswer& named : answers) {
        out += label(named) + ": " + lineForm(named.answer);
    }
    return out;
}

std::string allDaysForm(const std::vector<NamedAnswer>& answers) {
    std::string out;
    for (const NamedAnswer& named : answers) {
        out += label(named) + '\t' + daysForm(named.answer);
    }
    return out;
}

std::string allJsonForm(const std::vector<NamedAnswer>& answers) {
    std::string out = "[";
    for (const NamedAnswer& named : answers) {
        out += out.size() > 1 ? ", " : "";
        const std::string name = named.name ? jsonString(*named.name) : "null";
        out += jsonObject(named.answer, "\"name\": " + name + ", ");
    }
    return out + "]\n";
}

}  // namespace daywell::answer
