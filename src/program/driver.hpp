// The program driver: the one thread of control. It runs the steps of a pass in
// their fixed order (title screen, answer, sobriety date, checks, results, one
// key) and sends the pass back to one of three re-entry points when a step asks
// for it. Going back is a turn of the driver's loop, never a nested call.
#pragma once

#include <string>

#include "devices/devices.hpp"

namespace daywell::program {

// The steps of a pass, in order (the numbers mark them in driver.cpp):
//   1 select the graphics mode and the colours        <- startOver
//   2 a fresh pass: nothing is carried over            <- resetState
//   3 clear the screen                                 <- askAgain
//   4 (the month lengths are the calendar's constant)
//   5 draw the title screen with the clock's date
//   6 the answer field
//   7 judge the answer ("n" first takes today's date); unless "y" on a clock
//     date from 1980 to 2099, back to 3 (a beep for a date outside those years)
//   8-10 the sobriety date's prompt and field
//  11 (the span is worked out afresh at 13)
//  12 today's date read again; both dates split and checked (today's within
//     1980 to 2099); rejected: beep, 2
//  13 the span computed; a sobriety date after today: back to 1
//  14 the results screen
//  15 one key: SPACE back to 1
//  16 any other key: the correction undone, the display given back, the end
//
// Every value a step works with lives for the rest of its pass only: the
// answer, the two dates and the span. The one thing that outlives a pass, the
// clock's correction, is the clock's own (devices::Clock::restoreDate).

// Where a pass continues.
enum class ReEntry {
    startOver,   // step 1: after SPACE on the results screen, and after a negative span
    resetState,  // step 2: after a rejected date, which sounds a beep first
    askAgain,    // step 3: after an answer other than "Y" or "y"
    finished,    // the program ends
};

enum class EndReason {
    userLeft,       // a key other than SPACE on the results screen
    keyboardEnded,  // the keyboard ended (input closed, window closed, a signal)
    displayFailed,  // the display could not provide its mode
};

struct ProgramEnd {
    EndReason reason = EndReason::userLeft;
    int failingStep = 0;  // the step of a displayFailed end
};

// The step that selects the graphics mode, named in the error report.
inline constexpr int kModeStep = 1;

// Runs the program on the devices until the user leaves or the keyboard ends.
// On every end the clock's corrections are undone and the display is given
// back. Should a device throw, the same happens before the exception goes on.
ProgramEnd runProgram(const devices::Devices& devices);

// "Error 5 at pgm-ctr: N", the report of a display that cannot provide its mode.
std::string errorReport(int failingStep);

}  // namespace daywell::program
