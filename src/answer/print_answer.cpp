#include "answer/print_answer.hpp"

#include <cstdio>

#include "entry/clock_text.hpp"
#include "entry/field_editor.hpp"
#include "screens/fields.hpp"
#include "screens/number_text.hpp"
#include "screens/results_screen.hpp"

namespace daywell::answer {

namespace {

constexpr int kFirstPrintedRow = 6;
constexpr int kLastPrintedRow = 21;
constexpr int kSpanRow = 10;
constexpr int kTotalDaysRow = 12;
constexpr std::size_t kDateLength = 10;

constexpr const char* kForms = "as YYYY-MM-DD or MM-DD-YYYY";

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isIsoText(std::string_view text) {
    if (text.size() != kDateLength || text[4] != '-' || text[7] != '-') {
        return false;
    }
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (at != 4 && at != 7 && !isDigit(text[at])) {
            return false;
        }
    }
    return true;
}

bool isRealDate(const calendar::DateParts& date) {
    return date.year >= 1900 && date.month >= 1 && date.month <= 12 && date.day >= 1 &&
           date.day <= calendar::monthLength(date.month, date.year);
}

// "1 year", "2 years": the count as the screen writes it, and the unit.
std::string counted(long long count, const char* unit) {
    return trimmed(screens::printedNumberText(count)) + ' ' + unit + (count == 1 ? "" : "s");
}

std::string groupedCount(long long count, const char* unit) {
    return screens::groupedNumberText(count) + ' ' + unit + (count == 1 ? "" : "s");
}

std::string when(const Milestone& milestone) {
    return milestone.daysLeft == 0 ? "today" : "in " + groupedCount(milestone.daysLeft, "day");
}

std::string milestoneText(const Milestone& milestone) {
    return milestone.name + " on " + entry::formatDate(milestone.date) + ", " + when(milestone);
}

}  // namespace

std::optional<calendar::DateParts> readDateArgument(std::string_view text) {
    calendar::DateParts date;
    if (isIsoText(text)) {
        date = calendar::DateParts{calendar::leadingNumber(text.substr(0, 4)),
                                   calendar::leadingNumber(text.substr(5, 2)),
                                   calendar::leadingNumber(text.substr(8, 2))};
    } else if (entry::isFieldText(text, screens::kSobrietyField.length)) {
        date = calendar::splitDate(text);
    } else {
        return std::nullopt;
    }
    if (!isRealDate(date)) {
        return std::nullopt;
    }
    return date;
}

std::string isoDate(const calendar::DateParts& date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month % 100, date.day % 100);
    return text;
}

PrintAnswer printAnswer(std::string_view sobrietyText, const calendar::DateParts& today) {
    PrintAnswer answer;
    if (!entry::isClockDate(today)) {
        answer.failure = PrintFailure::today;
        answer.error = "today's date " + isoDate(today) + " is outside the years " +
                       std::to_string(entry::kFirstClockYear) + " to " +
                       std::to_string(entry::kLastClockYear) + " that Daywell counts to";
        return answer;
    }
    const calendar::DateText todayText = entry::formatDate(today);
    const auto sobriety = readDateArgument(sobrietyText);
    // The field's form passes the interactive program's own checks as well.
    const std::string fieldText = sobriety ? (isIsoText(sobrietyText) ? entry::formatDate(*sobriety)
                                                                      : std::string(sobrietyText))
                                           : std::string();
    if (!sobriety ||
        !calendar::validateDates(calendar::splitDate(todayText), *sobriety, fieldText)) {
        answer.failure = PrintFailure::sobriety;
        answer.error = std::string(
                           "is not a sobriety date Daywell can use: give a real date from "
                           "1900-01-01 to today (") +
                       isoDate(today) + "), " + kForms;
        return answer;
    }
    const auto span = calendar::computeElapsed(today, *sobriety);
    if (!span) {
        answer.failure = PrintFailure::afterToday;
        answer.error = "the sobriety date " + isoDate(*sobriety) + " is after today (" +
                       isoDate(today) + "): give a date from 1900-01-01 to today, " + kForms;
        return answer;
    }
    answer.ok = true;
    answer.sobriety = *sobriety;
    answer.today = today;
    answer.span = *span;
    answer.milestones = nextMilestones(*sobriety, today);
    return answer;
}

std::string textForm(const PrintAnswer& answer) {
    const calendar::ElapsedSpan& span = answer.span;
    std::string out;
    for (const screens::ResultsLine& line : screens::resultsLines(span)) {
        if (line.row < kFirstPrintedRow || line.row > kLastPrintedRow) {
            continue;
        }
        if (line.row == kSpanRow) {
            out += counted(span.years, "year") + ", " + counted(span.months, "month") + ", and " +
                   counted(span.days, "day") + "!";
        } else if (line.row == kTotalDaysRow) {
            out += "That is a total of " + groupedCount(span.totalDays, "day") + ", or";
        } else {
            out += trimmed(line.text());
        }
        out += '\n';
    }
    out += "\nNext milestones:\n";
    for (const Milestone& milestone : answer.milestones) {
        out += milestoneText(milestone) + '\n';
    }
    return out;
}

std::string lineForm(const PrintAnswer& answer) {
    const calendar::ElapsedSpan& span = answer.span;
    std::string out = counted(span.years, "year") + ", " + counted(span.months, "month") + ", " +
                      counted(span.days, "day") + " (" + groupedCount(span.totalDays, "day") + ")";
    if (!answer.milestones.empty()) {
        out += "; next: " + milestoneText(answer.milestones.front());
    }
    return out + '\n';
}

std::string daysForm(const PrintAnswer& answer) {
    return std::to_string(answer.span.totalDays) + '\n';
}

std::string jsonForm(const PrintAnswer& answer) {
    const calendar::Totals totals = calendar::totalsOf(answer.span);
    // Every string here is an ISO date or a milestone's name: digits, letters,
    // spaces, ',' and '-', nothing JSON would need escaped.
    std::string out =
        "{\"sobriety_date\": \"" + isoDate(answer.sobriety) + "\", \"today\": \"" +
        isoDate(answer.today) + "\", \"years\": " + std::to_string(answer.span.years) +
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
               milestone.name + "\", \"date\": \"" + isoDate(milestone.date) +
               "\", \"days_left\": " + std::to_string(milestone.daysLeft) + "}";
        separator = ", ";
    }
    return out + "]}\n";
}

}  // namespace daywell::answer
