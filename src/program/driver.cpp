#include "program/driver.hpp"

#include "entry/field_editor.hpp"
#include "screen/graphics_text_screen.hpp"
#include "screen/results_screen.hpp"
#include "screen/title_screen.hpp"

namespace daywell::program {

namespace {

constexpr int kSpace = 32;
constexpr int kDisplayErrorNumber = 5;
using entry::kAnswerField;
using entry::kSobrietyField;
using screen::writeLine;

// Everything one run of the program keeps: the devices, the screen, the
// program state of the current pass, and the record of clock corrections.
struct ProgramDriver {
    const platform::Devices& devices;
    screen::GraphicsTextScreen screen;
    ProgramState state;
    entry::ClockCorrection correction;
    ProgramEnd end;
};

// Ends the program: the correction undone, the display given back.
ReEntry finish(ProgramDriver& run, EndReason reason) {
    run.end.reason = reason;
    entry::restoreClock(run.devices.clock, run.correction);
    run.screen.restoreDisplay();
    return ReEntry::finished;
}

// One pass of the steps, from the re-entry point `from` on; gives where the
// next pass continues.
ReEntry runSteps(ProgramDriver& run, ReEntry from) {
    screen::GraphicsTextScreen& screen = run.screen;
    ProgramState& state = run.state;
    const platform::Devices& devices = run.devices;

    if (from == ReEntry::startOver) {  // 1
        if (!screen.selectGraphicsMode()) {
            run.end = ProgramEnd{EndReason::displayFailed, kModeStep};
            screen.restoreDisplay();
            return ReEntry::finished;
        }
        screen.setColors(screen::kCyan, screen::kBlack);
    }
    if (from == ReEntry::startOver || from == ReEntry::resetState) {  // 2
        state = ProgramState{};
    }
    screen.clearScreen();                            // 3
    state.monthLengths = calendar::kMonthLengths;    // 4
    screen::drawTitleScreen(screen, devices.clock);  // 5

    const auto answer = entry::editField(screen, devices.keyboard, kAnswerField);  // 6
    if (!answer) {
        return finish(run, EndReason::keyboardEnded);
    }
    state.answer = *answer;
    switch (entry::checkAnswer(state.answer, screen, devices, run.correction)) {  // 7
        case entry::AnswerOutcome::keyboardEnded:
            return finish(run, EndReason::keyboardEnded);
        case entry::AnswerOutcome::askAgain:
            return ReEntry::askAgain;
        case entry::AnswerOutcome::confirmed:
            break;
    }

    writeLine(screen, 17, 33, "Please input your");           // 8
    writeLine(screen, 19, 28, "Sobriety Date [mm-dd-yyyy]");  // 9
    entry::drawFieldBox(screen, kSobrietyField);              // 10
    const auto sobriety = entry::editField(screen, devices.keyboard, kSobrietyField);
    if (!sobriety) {
        return finish(run, EndReason::keyboardEnded);
    }
    state.sobrietyText = *sobriety;
    state.span = calendar::ElapsedSpan{};  // 11

    state.todayText = entry::readDate(devices.clock);  // 12
    state.sobriety = calendar::splitDate(state.sobrietyText);
    state.today = calendar::splitDate(state.todayText);
    if (!calendar::validateDates(state.today, state.sobriety, state.sobrietyText,
                                 state.monthLengths)) {
        screen.beep();
        return ReEntry::resetState;
    }

    const auto span =
        calendar::computeElapsed(state.today, state.sobriety, state.monthLengths);  // 13
    if (!span) {
        return ReEntry::startOver;
    }
    state.span = *span;

    screen::drawResultsScreen(screen, state.span);             // 14
    const int key = entry::readKey(screen, devices.keyboard);  // 15
    if (key == kSpace) {
        return ReEntry::startOver;
    }
    return finish(run, key == platform::kEndOfInput ? EndReason::keyboardEnded  // 16
                                                    : EndReason::userLeft);
}

}  // namespace

ProgramEnd runProgram(const platform::Devices& devices) {
    ProgramDriver run{
        devices, screen::GraphicsTextScreen(devices.display, devices.speaker), {}, {}, {}};
    ReEntry next = ReEntry::startOver;
    try {
        while (next != ReEntry::finished) {
            next = runSteps(run, next);
        }
    } catch (...) {
        // Nothing is left half-done, whatever failed: the correction is
        // undone and the display given back before the failure goes on.
        entry::restoreClock(devices.clock, run.correction);
        run.screen.restoreDisplay();
        throw;
    }
    return run.end;
}

std::string errorReport(int failingStep) {
    return "Error " + std::to_string(kDisplayErrorNumber) +
           " at pgm-ctr: " + std::to_string(failingStep);
}

}  // namespace daywell::program
