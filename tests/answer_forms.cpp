// A small driver of the answer's forms, for the scripts that read them with
// tools the code did not write (tests/e2e/answer_forms.sh). It reads its
// cases from standard input, one a line, fields split by tabs; a text a user
// gives (a name, a note) is written in hex so that any byte can be given, "-"
// for none.
//   saved:           AMOUNT-TEXT DAYS   -> "ok TOTAL" or "fault TEXT", a line each
//   one FORM TODAY:  NAME DATE PER-DAY  -> each counter's --print form (PER-DAY "-" for none)
//   all FORM TODAY:  NAME DATE PER-DAY  -> the form of them all
//   history FORM TODAY: "name NAME", "current DATE", "past START END NOTE" -> the history's form
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "answer/history.hpp"
#include "answer/print_answer.hpp"
#include "answer/print_calendar.hpp"
#include "answer/saved.hpp"
#include "calendar/date_text.hpp"

namespace {

namespace ans = daywell::answer;
namespace cal = daywell::calendar;

std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out(1);
    for (const char c : line) {
        if (c == '\t') {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

std::optional<std::string> fromHex(const std::string& hex) {
    if (hex == "-") {
        return std::nullopt;
    }
    std::string out;
    for (std::size_t at = 0; at + 1 < hex.size(); at += 2) {
        out += static_cast<char>(std::stoi(hex.substr(at, 2), nullptr, 16));
    }
    return out;
}

cal::DateParts date(const std::string& iso) {
    const auto read = cal::readIsoDate(iso);
    if (!read) {
        std::cerr << "answer_forms: not a date: " << iso << '\n';
        std::exit(2);
    }
    return *read;
}

std::string printForm(const std::string& form, const ans::PrintAnswer& answer) {
    if (form == "text") {
        return ans::textForm(answer);
    }
    if (form == "line") {
        return ans::lineForm(answer);
    }
    if (form == "days") {
        return ans::daysForm(answer);
    }
    if (form == "json") {
        return ans::jsonForm(answer);
    }
    return ans::icsForm(answer);
}

std::string allForm(const std::string& form, const std::vector<ans::NamedAnswer>& answers) {
    if (form == "text") {
        return ans::allTextForm(answers);
    }
    if (form == "line") {
        return ans::allLineForm(answers);
    }
    if (form == "days") {
        return ans::allDaysForm(answers);
    }
    if (form == "json") {
        return ans::allJsonForm(answers);
    }
    return ans::allIcsForm(answers);
}

std::string historyForm(const std::string& form, const ans::History& history) {
    if (form == "text") {
        return ans::historyTextForm(history);
    }
    if (form == "line") {
        return ans::historyLineForm(history);
    }
    return ans::historyJsonForm(history);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::cerr << "usage: answer_forms saved | one FORM TODAY | all FORM TODAY | history FORM "
                     "TODAY\n";
        return 2;
    }
    std::string line;
    if (args[0] == "saved") {
        while (std::getline(std::cin, line)) {
            const auto field = fields(line);
            const ans::PerDayReading reading = ans::readPerDay(field.at(0));
            if (reading.perDay) {
                std::cout << "ok\t" << ans::savedTotal(*reading.perDay, std::stoll(field.at(1)))
                          << '\n';
            } else {
                std::cout << "fault\t" << reading.fault << '\n';
            }
        }
        return 0;
    }
    const std::string& form = args.at(1);
    const cal::DateParts today = date(args.at(2));
    if (args[0] == "history") {
        ans::History history;
        history.today = today;
        while (std::getline(std::cin, line)) {
            const auto field = fields(line);
            if (field[0] == "name") {
                history.name = fromHex(field.at(1));
            } else if (field[0] == "current") {
                history.currentStart = date(field.at(1));
            } else {
                history.past.push_back(
                    {date(field.at(1)), date(field.at(2)), fromHex(field.at(3))});
            }
        }
        std::cout << historyForm(form, history);
        return 0;
    }
    std::vector<ans::NamedAnswer> answers;
    while (std::getline(std::cin, line)) {
        const auto field = fields(line);
        ans::NamedAnswer named{fromHex(field.at(0)), ans::printAnswer(field.at(1), today)};
        if (named.answer.failure != ans::PrintFailure::none) {
            std::cerr << "answer_forms: " << field.at(1) << ": " << named.answer.error << '\n';
            return 2;
        }
        if (field.at(2) != "-") {
            named.answer.perDay = ans::readPerDay(field[2]).perDay;
        }
        answers.push_back(std::move(named));
    }
    if (args[0] == "one") {
        for (const ans::NamedAnswer& named : answers) {
            std::cout << printForm(form, named.answer);
        }
    } else {
        std::cout << allForm(form, answers);
    }
    return 0;
}
