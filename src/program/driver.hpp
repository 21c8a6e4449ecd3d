// The program driver: the one thread of control, from the title to the results.
//
// It runs the steps of a pass in their fixed order (title screen, answer,
// sobriety date, checks, results, one key) and sends the pass back to one of
// its re-entry points when a step asks for it. Going back is a turn of the
// driver's loop, never a nested call. It decides what it refuses; the screens
// draw and word it.
#pragma once

#include <optional>
#include <string_view>

#include "calendar/dates.hpp"
#include "devices/devices.hpp"

namespace daywell::program {

// The steps of a pass, and what lives through one.
//
// A pass, in order: select the graphics mode and the colours; clear the
// screen and draw the title screen with the clock's date; take the answer
// ("n" first takes today's date and writes it to the clock); unless "y" on a
// clock date from 1980 to 2099, ask again (a beep for a date outside those
// years); the sobriety date's prompt and field; today's date read again and
// both dates checked (a rejected pair beeps and asks again); the span, which
// for a sobriety date after today starts over; the results screen; one key:
// SPACE starts over, any other ends the program, the correction undone and
// the display given back. Every refused date (the clock's date on "y", a
// correction the clock refuses, a rejected pair, a sobriety date after today)
// leaves the screen record's notice saying which and why, for a display that
// reads the screen out (devices::ScreenRecord::notice), in the words of
// screens/notices.hpp.
//
// Every value a step works with lives for the rest of its pass only: the
// answer, the two dates and the span. The one thing that outlives a pass, the
// clock's correction, is the clock's own (devices::Clock::restoreDate). So a
// fresh pass needs nothing reset, and a rejected date asks again just as a
// refused answer does.

// Where a pass continues.
enum class ReEntry {
    startOver,  // the graphics mode and colours selected again: after SPACE on the
                // results screen, and after a negative span
    askAgain,   // the title screen again: after an answer other than "Y" or "y",
                // and after a rejected date, which sounds a beep first
    finished,   // the program ends
};

enum class EndReason {
    userLeft,       // a key other than SPACE on the results screen
    keyboardEnded,  // the keyboard ended (input closed, window closed, a signal)
    displayFailed,  // the display could not provide its mode
};

// What the program waited for when the keyboard ended.
enum class Waiting {
    answer,        // the answer to the title screen's question
    todaysDate,    // the correction of today's date
    sobrietyDate,  // the sobriety date
    resultsKey,    // the one key of the results screen
};

struct ProgramEnd {
    EndReason reason = EndReason::userLeft;
    // For EndReason::keyboardEnded: where; an end on the results screen is as
    // any key there.
    Waiting waiting = Waiting::resultsKey;
};

// Where the first pass begins.
struct ProgramStart {
    // The sobriety date to show the results for at once, if any.
    //
    // When set, the first pass selects the graphics mode and goes straight to
    // the results screen for this sobriety date, counted to the clock's date;
    // its one key then works as on any results screen (SPACE starts over at
    // the title screen). A pair the checks refuse (a date after today, a
    // clock's date outside its years) begins at the title screen instead, its
    // notice saying why.
    std::optional<calendar::DateParts> sobrietyDate;
};

// Runs the program on the devices until the user leaves or the keyboard ends.
//
// On every end the clock's corrections are undone and the display is given
// back. Should a device throw, the same happens before the exception goes on.
ProgramEnd runProgram(const devices::Devices& devices, const ProgramStart& start = {});

// The report of a display that cannot provide the graphics mode
// (EndReason::displayFailed), for the program to print.
inline constexpr std::string_view kDisplayFailedReport = "Error 5 at pgm-ctr: 1";

}  // namespace daywell::program
