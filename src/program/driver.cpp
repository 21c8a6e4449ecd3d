#include "program/driver.hpp"

#include <optional>
#include <string>
#include <string_view>

#include "calendar/date_text.hpp"
#include "calendar/dates.hpp"
#include "calendar/elapsed.hpp"
#include "devices/colours.hpp"
#include "devices/keys.hpp"
#include "entry/clock_text.hpp"
#include "entry/field_editor.hpp"
#include "screens/fields.hpp"
#include "screens/notices.hpp"
#include "screens/results_screen.hpp"
#include "screens/title_screen.hpp"
#include "surface/graphics_text_screen.hpp"

namespace daywell::program {

namespace {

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

// Leaves nothing half-done: the run's corrections undone (the clock keeps what
// it needs for that, devices::Clock::restoreDate) and the display given back.
void putBack(ProgramDriver& run) {
    run.devices.clock.restoreDate();
    run.screen.restoreDisplay();
}

// Ends the program: the correction undone, the display given back.
ReEntry finish(ProgramDriver& run, EndReason reason, Waiting waiting = Waiting::resultsKey) {
    run.end.reason = reason;
    run.end.waiting = waiting;
    putBack(run);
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
    const std::optional<calendar::DateParts> named = entry::readClockText(*typed);
    std::string notice;
    if (!named) {
        notice = screens::notADateRefusal(*typed);
    } else if (!calendar::isClockDate(*named)) {
        notice = screens::clockDateRefusal(*typed, *named);
    } else if (!run.devices.clock.setDate(*named)) {
        notice = screens::clockRefusal(*typed);
    } else {
        return true;
    }
    run.screen.setNotice(notice);
    run.screen.beep();
    return true;
}

// Judges the one-character answer; "N" or "n" first runs
// enterTodaysDate. "Y" or "y" confirms the clock's date only when it is one a
// correction could have set (calendar::isClockDate); any other is refused with a
// beep, as a typed one would be: the user must correct it.
Answer checkAnswer(ProgramDriver& run, const std::string& answer) {
    if (answer == "Y" || answer == "y") {
        const calendar::DateParts today = run.devices.clock.readDate();
        if (!calendar::isClockDate(today)) {
            run.screen.setNotice(screens::todayRefusal(today));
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
        run.end = ProgramEnd{EndReason::displayFailed};
        run.screen.restoreDisplay();
        return false;
    }
    run.screen.setColors(devices::kCyan, devices::kBlack);
    return true;
}

// What the checks make of a sobriety date and today's date: the span to show,
// or the notice of why the pair is refused.
struct PairCheck {
    std::optional<calendar::ElapsedSpan> span;  // when the pair is accepted
    std::string notice;                         // when it is not
    // Refused only as the span is negative: a sobriety date later in today's
    // year, which the pair's tests let through.
    bool negative = false;
};

// Checks the pair: today's date must be a clock date, the pair must pass its
// tests (calendar::findDateFault, asked once: its answer is also what the
// notice says), and the span must not be negative.
PairCheck checkPair(const calendar::DateParts& today, const calendar::DateParts& sobriety,
                    std::string_view typed) {
    if (!calendar::isClockDate(today)) {
        return PairCheck{std::nullopt, screens::todayRefusal(today)};
    }
    const calendar::DateFault fault = calendar::findDateFault(today, sobriety, typed);
    if (fault != calendar::DateFault::none) {
        return PairCheck{std::nullopt, screens::sobrietyRefusal(fault, today, sobriety, typed)};
    }
    auto span = calendar::computeElapsed(today, sobriety);
    if (!span) {
        return PairCheck{std::nullopt,
                         screens::sobrietyRefusal(calendar::DateFault::sobrietyAfterToday, today,
                                                  sobriety, typed),
                         true};
    }
    return PairCheck{span, {}};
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
        return finish(run, EndReason::keyboardEnded, Waiting::answer);
    }
    switch (checkAnswer(run, *answer)) {
        case Answer::keyboardEnded:
            return finish(run, EndReason::keyboardEnded, Waiting::todaysDate);
        case Answer::askAgain:
            return ReEntry::askAgain;
        case Answer::confirmed:
            break;
    }

    screens::drawSobrietyPrompt(screen);
    const auto sobrietyText = entry::editField(screen, devices.keyboard, screens::kSobrietyField);
    if (!sobrietyText) {
        return finish(run, EndReason::keyboardEnded, Waiting::sobrietyDate);
    }

    const calendar::DateParts sobriety = calendar::splitDate(*sobrietyText);
    const PairCheck pair = checkPair(devices.clock.readDate(), sobriety, *sobrietyText);
    if (!pair.span) {
        screen.setNotice(pair.notice);
        if (pair.negative) {
            return ReEntry::startOver;
        }
        screen.beep();
        return ReEntry::askAgain;
    }
    return showResults(run, sobriety, *pair.span);
}

// The first pass of a run that starts at the results screen
// (ProgramStart::sobrietyDate): the mode, then the results for `sobriety`, or
// the title screen when the pair is refused.
ReEntry showFirst(ProgramDriver& run, const calendar::DateParts& sobriety) {
    if (!selectMode(run)) {
        return ReEntry::finished;
    }
    const PairCheck pair =
        checkPair(run.devices.clock.readDate(), sobriety, calendar::formatDate(sobriety));
    if (!pair.span) {
        run.screen.setNotice(pair.notice);
        return ReEntry::askAgain;
    }
    return showResults(run, sobriety, *pair.span);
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
        putBack(run);
        throw;
    }
#endif
    return run.end;
}

}  // namespace daywell::program
