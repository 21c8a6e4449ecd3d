// daywell: how long you have been sober.
//
//   daywell                        the interactive program
//   daywell --line                 the interactive program as plain lines
//   daywell --print [DATE]         the answer without the screens
//   daywell --remember DATE        remember the sobriety date for --print
#include <unistd.h>

#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "answer/print_answer.hpp"
#include "answer/print_calendar.hpp"
#include "answer/results_image.hpp"
#include "app/build_config.hpp"
#include "app/counter_modes.hpp"
#include "app/interactive.hpp"
#include "app/options.hpp"
#include "app/output.hpp"
#include "calendar/date_text.hpp"
#include "services/clock/local_date.hpp"
#include "services/png/png_writer.hpp"
#include "services/result.hpp"

namespace {

using daywell::app::Options;
using daywell::app::PrintFormat;
using daywell::app::reportError;
using daywell::services::Failure;
using daywell::services::Result;

// Exit statuses, as the help's last paragraph lists them: 2 for a command line or a date that
// cannot be used, 1 for a file or a picture that fails. A value changed here must change in kUsage
// too.
constexpr int kUsageError = 2;
constexpr int kFileError = 1;

constexpr std::string_view kUsage =
    "Usage: daywell [--terminal | --window | --line] [--set-system-clock]\n"
    "       daywell --print [DATE] [--today DATE] [--format FORMAT] [--output FILE]\n"
    "               [--scale N]\n"
    "       daywell --remember DATE | --forget\n"
    "       daywell --print [--name NAME | --all] [--format FORMAT] ...\n"
    "       daywell --remember DATE [--name NAME] [--per-day \"AMOUNT [UNIT]\"]\n"
    "       daywell --forget [--name NAME]\n"
    "       daywell --restart [DATE] [--name NAME] [--note TEXT]\n"
    "       daywell --history [--name NAME] [--format text|line|json]\n"
    "       daywell --show [DATE] [--name NAME] [--terminal | --window | --line]\n"
    "       daywell --export [FILE] | --import FILE\n"
    "\n"
    "Tells you how long you have been sober: in years, months and days, and as\n"
    "totals of days, hours, minutes and seconds, with the next milestones.\n"
    "\n"
    "Options:\n"
    "  --terminal          show Daywell in this terminal\n"
    "  --window            show Daywell in a window (the default where a\n"
    "                      graphical display is reachable)\n"
    "  --line              show Daywell as plain lines of text on standard input\n"
    "                      and output, for screen readers and braille displays\n"
    "  --set-system-clock  write a corrected today's date to the machine's clock\n"
    "                      (needs the CAP_SYS_TIME privilege); without it the\n"
    "                      correction stays inside Daywell\n"
    "  --print DATE        print the answer for this sobriety date and exit;\n"
    "                      without DATE, for the remembered one\n"
    "  --today DATE        answer as if today were DATE (1980 to 2099)\n"
    "  --format FORMAT     text (the default), line, days, json, ics (the\n"
    "                      milestones of the next ten years as a calendar\n"
    "                      file), or png (the results screen as a 640 x 480\n"
    "                      picture)\n"
    "  --output FILE       write the answer to FILE instead of standard output\n"
    "                      (- is standard output)\n"
    "  --scale N           --format=png N times as large, 1 to 10\n"
    "  --remember DATE     remember DATE as the sobriety date, for --print\n"
    "  --forget            forget the remembered date\n"
    "  --name NAME         the counter called NAME, one of several kept apart\n"
    "                      (one per substance or habit), with --remember,\n"
    "                      --forget, --print, --restart, --history or --show;\n"
    "                      without it, the unnamed counter. A NAME is 1 to 40\n"
    "                      letters, digits, spaces, '-' and '_'\n"
    "  --all               with --print: every counter's answer, the unnamed\n"
    "                      one first, then by name (not as png)\n"
    "  --per-day AMOUNT    with --remember: what each sober day saves, as\n"
    "                      \"AMOUNT [UNIT]\" (\"12.50 EUR\", \"20 cigarettes\");\n"
    "                      --print then adds the total saved\n"
    "  --restart DATE      end the counter's current streak on the day before\n"
    "                      DATE (today without it) and start again on DATE;\n"
    "                      the streak that ended is kept in the history\n"
    "  --note TEXT         with --restart: a note kept with the streak that ended\n"
    "  --history           show the counter's past streaks, its current one and\n"
    "                      the longest, as text, line or json (--format)\n"
    "  --show DATE         open Daywell at the results screen for DATE, or for\n"
    "                      the remembered date without it\n"
    "  --export FILE       write every counter and its history as one JSON\n"
    "                      document to FILE (standard output without it, or -)\n"
    "  --import FILE       add what is new in an exported document (- is\n"
    "                      standard input)\n"
    "  -h, --help          show this help and exit\n"
    "  -V, --version       show the version and exit\n"
    "\n"
    "A DATE is YYYY-MM-DD or MM-DD-YYYY, a real date from 1900 on. The sobriety\n"
    "date itself is day 1, and a milestone falls on the first day whose span\n"
    "reaches it: for 2026-01-01, 2026-01-30 is day 30 (the 30 days mark),\n"
    "2026-12-31 shows 0 years, 11 months, 31 days and 2027-01-01 is the first\n"
    "day of 1 year.\n"
    "\n"
    "The remembered date is kept in $XDG_CONFIG_HOME/daywell/sobriety-date\n"
    "(~/.config/daywell/sobriety-date), with the named counters and the\n"
    "histories; nothing is stored unless asked.\n"
    "\n"
    "Exit status: 0 when done, 1 when no screen can be shown, the input ends\n"
    "before the results screen, or an output or the remembered date's file cannot\n"
    "be written or read, 2 for bad usage, a date that cannot be used, a change the\n"
    "counters refuse or a machine's clock that cannot be written\n"
    "(--set-system-clock), 128 + N when ended by signal N.\n";

constexpr std::string_view kVersionText =
    "Copyright (C) 2026 the Daywell team.\n"
    "License GPLv2+: GNU GPL version 2 or later <https://gnu.org/licenses/gpl.html>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// Worded as the end of a sentence: todayOf sets it after a colon.
constexpr std::string_view kDateForms = "a real date from 1900 on, as YYYY-MM-DD or MM-DD-YYYY";

// For mistakes parseOptions finds in the command line. printMode and rememberMode report an
// unusable date through reportError directly, without the pointer to --help.
int usageError(const std::string& message) {
    reportError(message + "\nTry 'daywell --help' for more information.");
    return kUsageError;
}

// The message for an answer that cannot be given.
std::string failureText(const Options& options, std::string_view sobrietyText,
                        const daywell::answer::PrintAnswer& answer) {
    switch (answer.failure) {
        case daywell::answer::PrintFailure::sobriety:
        case daywell::answer::PrintFailure::afterToday:
            return daywell::answer::sobrietyRefusalText(daywell::app::quoted(sobrietyText), answer);
        case daywell::answer::PrintFailure::today:
            return answer.error + (options.today ? " (--today)"
                                                 : ": set the machine's clock right, or give "
                                                   "--today DATE");
        default:
            return answer.error;
    }
}

// Today's date: --today's, or the machine's local date.
Result<daywell::calendar::DateParts> todayOf(const Options& options) {
    // Without --today the machine is asked, and a failure there comes back in the same Result as a
    // badly written --today, so callers handle both with one check.
    if (!options.today) {
        return daywell::services::localToday();
    }
    // This settles only whether the text reads as a date. One that does may still not serve as
    // today, which printAnswer reports as PrintFailure::today.
    const auto given = daywell::calendar::readDateText(*options.today);
    if (!given) {
        return Failure{"invalid date " + daywell::app::quoted(*options.today) +
                       " for '--today': " + std::string(kDateForms)};
    }
    return *given;
}

// Whether the answer goes to standard output: no --output, or `--output -`,
// which names standard output as it does for the usual command-line tools.
bool toStandardOutput(const Options& options) {
    // The comparison is with the exact text, so a file really named - can still be reached as ./-.
    return !options.output || *options.output == "-";
}

// 0 once `result` worked; else its failure reported, and its exit status.
int statusOf(const Result<void>& result) {
    return result ? 0 : daywell::app::reportFailure(result.failure());
}

int writeAnswer(const Options& options, std::string_view bytes, mode_t newFileMode = 0666,
                daywell::app::Content content = daywell::app::Content::text) {
    if (!toStandardOutput(options)) {
        // The answer never takes the place of the counters it was made of.
        if (daywell::app::isStoreFile(*options.output)) {
            reportError("cannot write to " + daywell::app::quoted(*options.output) +
                        ": that is Daywell's own file of the counters, which the answer would "
                        "replace; give another FILE");
            return kUsageError;
        }
        return statusOf(daywell::app::writeFile(*options.output, bytes, newFileMode, content));
    }
    return statusOf(daywell::app::writeStandardOutput(bytes, content));
}

// --format=png: the results screen as a PNG picture. A function of its own,
// never inlined, so that the picture (300 KB) is on the stack only of the run
// that draws it: every other --print starts with a shallow stack.
[[gnu::noinline]] int writePicture(const Options& options,
                                   const daywell::calendar::ElapsedSpan& span) {
    // Refused before the picture is made where that is plain; by any other
    // name for a terminal, once the name is followed (app/output.hpp).
    if (toStandardOutput(options) && ::isatty(STDOUT_FILENO) == 1) {
        reportError(daywell::app::kPictureToTerminal);
        return daywell::app::kPictureStatus;
    }
    const auto png =
        daywell::services::encodePng(daywell::answer::resultsImage(span), options.scale);
    if (!png) {
        reportError("cannot make the picture: " + png.error());
        return kFileError;
    }
    return writeAnswer(options, *png, 0666, daywell::app::Content::picture);
}

// How a mode of the counters ended: its output written, or its error reported.
int endMode(const Options& options, const daywell::app::ModeEnd& end, mode_t newFileMode = 0666) {
    if (end.status != 0) {
        reportError(end.error);
        return end.status;
    }
    return end.output.empty() ? 0 : writeAnswer(options, end.output, newFileMode);
}

// --print --all: every counter's answer, in one of the forms.
int printAllMode(const Options& options, const daywell::calendar::DateParts& today) {
    const auto all = daywell::app::answerAll(today);
    if (all.end.status != 0) {
        return endMode(options, all.end);
    }
    switch (options.format) {
        case PrintFormat::line:
            return writeAnswer(options, daywell::answer::allLineForm(all.answers));
        case PrintFormat::days:
            return writeAnswer(options, daywell::answer::allDaysForm(all.answers));
        case PrintFormat::json:
            return writeAnswer(options, daywell::answer::allJsonForm(all.answers));
        case PrintFormat::ics:
            return writeAnswer(options, daywell::answer::allIcsForm(all.answers));
        default:
            return writeAnswer(options, daywell::answer::allTextForm(all.answers));
    }
}

// The message when the unnamed counter is wanted and nothing is remembered.
constexpr std::string_view kNothingRemembered =
    "no sobriety date: give one (daywell --print YYYY-MM-DD), or remember it once with daywell "
    "--remember YYYY-MM-DD";

int printMode(const Options& options, const daywell::calendar::DateParts& today) {
    if (options.all) {
        return printAllMode(options, today);
    }
    std::string sobrietyText;
    std::optional<daywell::answer::PerDay> perDay;
    if (options.date) {
        sobrietyText = *options.date;
    } else {
        const auto recalled =
            daywell::app::recallCounter(options.name, daywell::app::StoreDetail::counters);
        if (recalled.end.status == daywell::app::kRefused && !options.name) {
            reportError(kNothingRemembered);
            return kUsageError;
        }
        if (recalled.end.status != 0) {
            return endMode(options, recalled.end);
        }
        sobrietyText = daywell::calendar::isoDate(recalled.counter.start);
        perDay = recalled.counter.perDay;
    }
    auto answer = daywell::answer::printAnswer(sobrietyText, today);
    if (answer.failure != daywell::answer::PrintFailure::none) {
        reportError(failureText(options, sobrietyText, answer));
        return kUsageError;
    }
    answer.perDay = perDay;
    switch (options.format) {
        case PrintFormat::text:
            return writeAnswer(options, daywell::answer::textForm(answer));
        case PrintFormat::line:
            return writeAnswer(options, daywell::answer::lineForm(answer));
        case PrintFormat::days:
            return writeAnswer(options, daywell::answer::daysForm(answer));
        case PrintFormat::json:
            return writeAnswer(options, daywell::answer::jsonForm(answer));
        case PrintFormat::ics:
            return writeAnswer(options, daywell::answer::icsForm(answer));
        case PrintFormat::png:
            break;
    }
    return writePicture(options, answer.span);
}

int rememberMode(const Options& options, const daywell::calendar::DateParts& today) {
    // The date must be one --print can use today.
    const auto answer = daywell::answer::printAnswer(*options.date, today);
    if (answer.failure != daywell::answer::PrintFailure::none) {
        reportError(failureText(options, *options.date, answer));
        return kUsageError;
    }
    return endMode(options, daywell::app::rememberCounter(options, answer.sobriety));
}

int restartMode(const Options& options, const daywell::calendar::DateParts& today) {
    // The restart's day must be one --print could count from today.
    const std::string dateText = options.date ? *options.date : daywell::calendar::isoDate(today);
    const auto answer = daywell::answer::printAnswer(dateText, today);
    if (answer.failure != daywell::answer::PrintFailure::none) {
        reportError(failureText(options, dateText, answer));
        return kUsageError;
    }
    return endMode(options, daywell::app::restartCounter(options, answer.sobriety));
}

// The modes that answer for a today: --today's, or the machine's.
int todayMode(const Options& options) {
    const auto today = todayOf(options);
    if (!today) {
        reportError(today.error());
        return kUsageError;
    }
    switch (options.mode) {
        case daywell::app::Mode::print:
            return printMode(options, *today);
        case daywell::app::Mode::remember:
            return rememberMode(options, *today);
        case daywell::app::Mode::restart:
            return restartMode(options, *today);
        default:
            return endMode(options, daywell::app::counterHistory(options, *today));
    }
}

// The screens: the run's exit status, its failure reported.
int interactiveMode(const daywell::app::InteractiveOptions& options) {
    const auto ended = daywell::app::runInteractive(options);
    return ended ? *ended : daywell::app::reportFailure(ended.failure());
}

// --show: the screens, opened at the results screen for the date given or kept.
int showMode(Options options) {
    if (options.date) {
        // A date that is none, or one after today, has no results to show:
        // refused as --print refuses it, saying why. A machine's date the
        // screens cannot count from is theirs to ask about, on the title screen.
        const auto answer =
            daywell::answer::printAnswer(*options.date, daywell::services::localToday());
        if (answer.failure != daywell::answer::PrintFailure::none &&
            answer.failure != daywell::answer::PrintFailure::today) {
            reportError(failureText(options, *options.date, answer));
            return kUsageError;
        }
        // Under such a machine's date the text is not checked above.
        const auto given = daywell::calendar::readDateText(*options.date);
        if (!given) {
            return usageError("invalid date " + daywell::app::quoted(*options.date) +
                              " for '--show': " + std::string(kDateForms));
        }
        options.interactive.sobrietyDate = *given;
    } else {
        const auto recalled =
            daywell::app::recallCounter(options.name, daywell::app::StoreDetail::counters);
        if (recalled.end.status == daywell::app::kRefused && !options.name) {
            reportError(
                "no sobriety date: give one (daywell --show YYYY-MM-DD), or remember it once "
                "with daywell --remember YYYY-MM-DD");
            return kUsageError;
        }
        if (recalled.end.status != 0) {
            return endMode(options, recalled.end);
        }
        options.interactive.sobrietyDate = recalled.counter.start;
    }
    return interactiveMode(options.interactive);
}

int run(int argc, char** argv) {
    const auto parsed = daywell::app::parseOptions(argc, argv);
    if (!parsed) {
        return usageError(parsed.error());
    }
    const Options& options = *parsed;
    switch (options.mode) {
        case daywell::app::Mode::help:
            return statusOf(daywell::app::writeStandardOutput(kUsage));
        case daywell::app::Mode::version:
            return statusOf(daywell::app::writeStandardOutput("daywell " +
                                                              std::string(daywell::app::kVersion) +
                                                              '\n' + std::string(kVersionText)));
        case daywell::app::Mode::print:
        case daywell::app::Mode::remember:
        case daywell::app::Mode::restart:
        case daywell::app::Mode::history:
            return todayMode(options);
        case daywell::app::Mode::forget:
            return endMode(options, daywell::app::forgetCounter(options));
        case daywell::app::Mode::show:
            return showMode(options);
        case daywell::app::Mode::exportStore: {
            Options exported = options;
            exported.output = options.file;
            // The export holds the user's history: a new file is theirs alone.
            return endMode(exported, daywell::app::exportStore(), 0600);
        }
        case daywell::app::Mode::importStore:
            return endMode(options, daywell::app::importStore(*options.file));
        case daywell::app::Mode::interactive:
            break;
    }
    return interactiveMode(options.interactive);
}

}  // namespace

int main(int argc, char** argv) {
    // A closed standard descriptor would be taken by the next file opened (the
    // signal pipe, a module) and read or written as if it were the user's; a
    // closed output stays one that cannot be written.
    if (const auto opened = daywell::app::openClosedStandardDescriptors(); !opened) {
        reportError("cannot open /dev/null on a closed standard descriptor: " + opened.error());
        return 1;
    }
    // The handler also makes sure that the stack is unwound: for an exception nothing catches, C++
    // leaves it open whether destructors run before the process ends.
    try {
        return run(argc, argv);
    } catch (const std::exception& failure) {
        // The program has already undone its correction and given the display back.
        reportError(failure.what());
        return 1;
    }
}
