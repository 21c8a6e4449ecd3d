#include "program/driver.hpp"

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
        if (!entry::isClockDate(run.devices.clock.readDate())) {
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

// One pass of the steps, from the re-entry point `from` on; gives where the
// next pass continues.
ReEntry runSteps(ProgramDriver& run, ReEntry from) {
    surface::GraphicsTextScreen& screen = run.screen;
    const devices::Devices& devices = run.devices;

    if (from == ReEntry::startOver) {
        if (!screen.selectGraphicsMode()) {
            run.end = ProgramEnd{EndReason::displayFailed, kModeStep};
            screen.restoreDisplay();
            return ReEntry::finished;
        }
        screen.setColors(devices::kCyan, devices::kBlack);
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
        screen.beep();
        return ReEntry::askAgain;
    }

    const auto span = calendar::computeElapsed(today, sobriety);
    if (!span) {
        return ReEntry::startOver;
    }

    screens::drawResultsScreen(screen, *span);
    const int key = entry::readKey(screen, devices.keyboard);
    if (key == devices::kSpace) {
        return ReEntry::startOver;
    }
    return finish(run,
                  key == devices::kEndOfInput ? EndReason::keyboardEnded : EndReason::userLeft);
}

}  // namespace

ProgramEnd runProgram(const devices::Devices& devices) {
    ProgramDriver run(devices);
    ReEntry next = ReEntry::startOver;
#if defined(__cpp_exceptions)
    try {
#endif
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
