#include "program/driver.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "calendar/date_text.hpp"
#include "calendar/dates.hpp"
#include "calendar/elapsed.hpp"
#include "devices/colours.hpp"
#include "devices/keys.hpp"
#include "entry/clock_text.hpp"
#include "entry/field_editor.hpp"
#include "screens/fields.hpp"
#include "screens/results_screen.hpp"
#include "screens/title_screen.hpp"
#include "surface/graphics_text_screen.hpp"

namespace daywell::program {

namespace {

constexpr int kDisplayErrorNumber = 5;

// Everything one run of the program keeps: the devices, the screen and how
// the run ended. Made by its constructor, so that the screen's 300 KB image is
// written once, by the screen, and not zeroed beforehand as a whole.
struct ProgramDriver {
    explicit ProgramDriver(const devices::Devices& used)
        : devices(used), screen(used.display, used.speaker) {}

    const devices::Devices& devices;
    surface::GraphicsTextScreen screen;
    ProgramEnd end;
};

// The months' names, January first, for the notices.
constexpr std::array<std::string_view, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December",
};

// The notice of a refused date (devices::ScreenRecord::notice): what was
// refused, and why.
std::string refusal(std::string_view date, std::string_view why) {
    return std::string(date) + " cannot be used: " + std::string(why) + ".";
}

// Why a date that is not real is not: its month, or its day in that month.
std::string whyNotReal(const calendar::DateParts& date) {
    if (date.month < 1 || date.month > 12) {
        return "there is no month " + std::to_string(date.month);
    }
    return std::string(kMonthNames[static_cast<std::size_t>(date.month - 1)]) + " " +
           std::to_string(date.year) + " has no day " + std::to_string(date.day);
}

// Why a date is not one the clock may hold (entry::isClockDate).
std::string whyNotClockDate(const calendar::DateParts& date) {
    if (!calendar::isRealDate(date)) {
        return whyNotReal(date);
    }
    return "it is not from " + std::to_string(entry::kFirstClockYear) + " to " +
           std::to_string(entry::kLastClockYear);
}

// The notice of a clock's date the program cannot count to.
std::string todayRefusal(const calendar::DateParts& today) {
    return refusal("Today's date " + calendar::formatDate(today), whyNotClockDate(today));
}

// The notice of a typed correction of today's date that the clock refused:
// by its text rules (entry::clockDateFromText) or, failing none of them, by
// the clock itself.
std::string correctionRefusal(std::string_view typed) {
    const auto date = entry::readClockText(typed);
    if (!date) {
        return refusal(typed, "it is not a date");
    }
    if (!entry::isClockDate(*date)) {
        return refusal(typed, whyNotClockDate(*date));
    }
    return refusal(typed, "the clock would not take it");
}

// Whether a typed date has a digit in each of its month, day and year
// (characters 1-2, 4-5 and 7-10): a text without one names no date at all,
// whichever of the pair's tests refuses it first.
bool holdsEveryPiece(std::string_view typed) {
    const auto hasDigit = [typed](std::size_t from, std::size_t count) {
        const std::string_view piece = typed.substr(std::min(from, typed.size()), count);
        return piece.find_first_of("0123456789") != std::string_view::npos;
    };
    return hasDigit(0, 2) && hasDigit(3, 2) && hasDigit(6, 4);
}

// The notice of a sobriety date refused with today's date: by the first of the
// pair's tests that fails (calendar::findDateFault); nothing when none does.
std::string sobrietyRefusal(const calendar::DateParts& today, const calendar::DateParts& sobriety,
                            std::string_view typed) {
    if (!entry::isClockDate(today)) {
        return todayRefusal(today);
    }
    const calendar::DateFault fault = calendar::findDateFault(today, sobriety, typed);
    if (fault != calendar::DateFault::none && !holdsEveryPiece(typed)) {
        return refusal(typed, "it is not a date");
    }
    switch (fault) {
        case calendar::DateFault::none:
            return {};
        case calendar::DateFault::sobrietyLength:
            return refusal(typed, "it is not " + std::to_string(calendar::kDateTextLength) +
                                      " characters long");
        case calendar::DateFault::sobrietyAfterToday:
            return refusal(typed, "it is after today");
        case calendar::DateFault::sobrietyBefore1900:
            return refusal(typed, "it is before " + std::to_string(calendar::kFirstYear));
        case calendar::DateFault::sobrietyMonth:
        case calendar::DateFault::sobrietyDay:
            return refusal(typed, whyNotReal(sobriety));
        case calendar::DateFault::todayBefore1900:
        case calendar::DateFault::todaysMonth:
        case calendar::DateFault::todaysDay:
            break;
    }
    return todayRefusal(today);
}

// Puts back what the run's corrections changed: the clock keeps what it needs
// for that (devices::Clock::restoreDate).
void restoreClock(devices::Clock& clock) {
    clock.restoreDate();
}

// Ends the program: the correction undone, the display given back.
ReEntry finish(ProgramDriver& run, EndReason reason) {
    run.end.reason = reason;
    restoreClock(run.devices.clock);
    run.screen.restoreDisplay();
    return ReEntry::finished;
}

enum class Answer {
    confirmed,      // "Y" or "y": on to the sobriety date
    askAgain,       // anything else: the question again, after any correction
    keyboardEnded,  // the keyboard ended while today's date was typed
};

// After "N" or "n": asks for today's date in the date's own box and writes it
// to the clock; a date the clock refuses sounds a beep and changes nothing.
// False when the keyboard ended instead.
bool enterTodaysDate(ProgramDriver& run) {
    screens::drawTodaysDateRequest(run.screen);
    const auto typed =
        entry::editField(run.screen, run.devices.keyboard, screens::kTodaysDateField);
    if (!typed) {
        return false;
    }
    if (!entry::setDate(run.devices.clock, *typed)) {
        run.screen.setNotice(correctionRefusal(*typed));
        run.screen.beep();
    }
    return true;
}

// Judges the one-character answer; "N" or "n" first runs
// enterTodaysDate. "Y" or "y" confirms the clock's date only when it is one a
// correction could have set (entry::isClockDate); any other is refused with a
// beep, as a typed one would be: the user must correct it.
Answer checkAnswer(ProgramDriver& run, const std::string& answer) {
    if (answer == "Y" || answer == "y") {
        const calendar::DateParts today = run.devices.clock.readDate();
        if (!entry::isClockDate(today)) {
            run.screen.setNotice(todayRefusal(today));
            run.screen.beep();
            return Answer::askAgain;
        }
        return Answer::confirmed;
    }
    if ((answer == "N" || answer == "n") && !enterTodaysDate(run)) {
        return Answer::keyboardEnded;
    }
    return Answer::askAgain;
}

// The first step of a fresh pass: the graphics mode and the colours. False,
// the run ended, when the display cannot provide the mode.
bool selectMode(ProgramDriver& run) {
    if (!run.screen.selectGraphicsMode()) {
        run.end = ProgramEnd{EndReason::displayFailed, kModeStep};
        run.screen.restoreDisplay();
        return false;
    }
    run.screen.setColors(devices::kCyan, devices::kBlack);
    return true;
}

// The results screen for `span`, counted from `sobriety`, and its one key:
// SPACE starts over, any other ends the program.
ReEntry showResults(ProgramDriver& run, const calendar::DateParts& sobriety,
                    const calendar::ElapsedSpan& span) {
    screens::drawResultsScreen(run.screen, span);
    run.screen.setSobrietyDate(sobriety);
    const int key = entry::readKey(run.screen, run.devices.keyboard);
    if (key == devices::kSpace) {
        return ReEntry::startOver;
    }
    return finish(run,
                  key == devices::kEndOfInput ? EndReason::keyboardEnded : EndReason::userLeft);
}

// One pass of the steps, from the re-entry point `from` on; gives where the
// next pass continues.
ReEntry runSteps(ProgramDriver& run, ReEntry from) {
    surface::GraphicsTextScreen& screen = run.screen;
    const devices::Devices& devices = run.devices;

    if (from == ReEntry::startOver && !selectMode(run)) {
        return ReEntry::finished;
    }
    screen.clearScreen();
    screens::drawTitleScreen(screen, entry::readDate(devices.clock));

    const auto answer = entry::editField(screen, devices.keyboard, screens::kAnswerField);
    if (!answer) {
        return finish(run, EndReason::keyboardEnded);
    }
    switch (checkAnswer(run, *answer)) {
        case Answer::keyboardEnded:
            return finish(run, EndReason::keyboardEnded);
        case Answer::askAgain:
            return ReEntry::askAgain;
        case Answer::confirmed:
            break;
    }

    screens::drawSobrietyPrompt(screen);
    const auto sobrietyText = entry::editField(screen, devices.keyboard, screens::kSobrietyField);
    if (!sobrietyText) {
        return finish(run, EndReason::keyboardEnded);
    }

    const calendar::DateParts sobriety = calendar::splitDate(*sobrietyText);
    const calendar::DateParts today = calendar::splitDate(entry::readDate(devices.clock));
    if (!entry::isClockDate(today) || !calendar::validateDates(today, sobriety, *sobrietyText)) {
        screen.setNotice(sobrietyRefusal(today, sobriety, *sobrietyText));
        screen.beep();
        return ReEntry::askAgain;
    }

    const auto span = calendar::computeElapsed(today, sobriety);
    if (!span) {
        screen.setNotice(refusal(*sobrietyText, "it is after today"));
        return ReEntry::startOver;
    }

    return showResults(run, sobriety, *span);
}

// The first pass of a run that starts at the results screen
// (ProgramStart::sobrietyDate): the mode, then the results for `sobriety`, or
// the title screen when the pair is refused.
ReEntry showFirst(ProgramDriver& run, const calendar::DateParts& sobriety) {
    if (!selectMode(run)) {
        return ReEntry::finished;
    }
    const calendar::DateParts today = calendar::splitDate(entry::readDate(run.devices.clock));
    const calendar::DateText typed = calendar::formatDate(sobriety);
    if (!entry::isClockDate(today) || !calendar::validateDates(today, sobriety, typed)) {
        run.screen.setNotice(sobrietyRefusal(today, sobriety, typed));
        return ReEntry::askAgain;
    }
    const auto span = calendar::computeElapsed(today, sobriety);
    if (!span) {
        run.screen.setNotice(refusal(typed, "it is after today"));
        return ReEntry::askAgain;
    }
    return showResults(run, sobriety, *span);
}

}  // namespace

ProgramEnd runProgram(const devices::Devices& devices, const ProgramStart& start) {
    ProgramDriver run(devices);
    ReEntry next = ReEntry::startOver;
#if defined(__cpp_exceptions)
    try {
#endif
        if (start.sobrietyDate) {
            next = showFirst(run, *start.sobrietyDate);
        }
        while (next != ReEntry::finished) {
            next = runSteps(run, next);
        }
#if defined(__cpp_exceptions)
    } catch (...) {
        // Nothing is left half-done, whatever failed: the correction is
        // undone and the display given back before the failure goes on.
        restoreClock(devices.clock);
        run.screen.restoreDisplay();
        throw;
    }
#endif
    return run.end;
}

std::string errorReport(int failingStep) {
    return "Error " + std::to_string(kDisplayErrorNumber) +
           " at pgm-ctr: " + std::to_string(failingStep);
}

}  // namespace daywell::program
