/*
 * Works out the results screen's text without a display: the typed date passes a text test, a
 * split and the checks as a pair with today, then its span goes through resultsLines, the table
 * the results screen is drawn from. Each early return leaves ok false and puts the reason in
 * error.
 */
#include "program/print_answer.hpp"

#include "calendar/elapsed.hpp"
#include "entry/clock_text.hpp"
#include "entry/field_editor.hpp"
#include "screen/fields.hpp"
#include "screen/results_screen.hpp"

namespace daywell::program {

namespace {

// The range stops short of row 24, the key prompt, since no key is read here.
constexpr int kFirstPrintedRow = 6;
constexpr int kLastPrintedRow = 21;

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    // Text of nothing but blanks has to leave here: substr would throw with npos as its start.
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

PrintAnswer printAnswer(std::string_view sobrietyText, const calendar::DateParts& today) {
    PrintAnswer answer;
    if (!entry::isFieldText(sobrietyText, screen::kSobrietyField.length)) {
        answer.error =
            "the sobriety date must be ten characters of digits, '-', '/', '\\', 'Y', 'y', 'N' or "
            "'n', as MM-DD-YYYY";
        return answer;
    }
    // Today goes to text and back so that both dates come out of splitDate, as in the interactive
    // driver.
    const calendar::DateText todayText = entry::formatDate(today);
    const calendar::DateParts sobriety = calendar::splitDate(sobrietyText);
    const calendar::DateParts todayParts = calendar::splitDate(todayText);
    if (!calendar::validateDates(todayParts, sobriety, sobrietyText)) {
        answer.error = std::string(sobrietyText) + " is not a sobriety date Daywell accepts with " +
                       "today's date " + todayText + " (a real date from 1900 on, not after today)";
        return answer;
    }
    const auto span = calendar::computeElapsed(todayParts, sobriety);
    if (!span) {
        answer.error = "the sobriety date " + std::string(sobrietyText) +
                       " is after today's date " + todayText;
        return answer;
    }
    for (const screen::ResultsLine& line : screen::resultsLines(*span)) {
        if (line.row >= kFirstPrintedRow && line.row <= kLastPrintedRow) {
            // Trimming drops the blank that printedNumberText puts before a number: " 5 years,"
            // becomes "5 years,".
            answer.lines.push_back(trimmed(line.text()));
        }
    }
    answer.ok = true;
    return answer;
}

}  // namespace daywell::program
