// The interactive program on this machine: the front end chosen and opened,
// the machine's clock, the termination signals, and the exit status.
#pragma once

#include <optional>

#include "calendar/dates.hpp"
#include "services/result.hpp"

namespace daywell::app {

enum class FrontEndChoice {
    automatic,  // the window where a graphical display is reachable, else the terminal
    terminal,
    window,
    line,  // plain lines on standard input and output
};

struct InteractiveOptions {
    FrontEndChoice frontEnd = FrontEndChoice::automatic;
    // Write corrections to the machine's clock instead of keeping them inside
    // the process. Needs the CAP_SYS_TIME privilege.
    bool setSystemClock = false;
    // --show: the run opens straight at the results screen for this date.
    std::optional<calendar::DateParts> sobrietyDate;
};

// Runs the program and gives the process's exit status: 0 for the program's
// own end, 128 + the signal's number for a terminating signal. Fails, for main
// to report, with status 1 when the input of the lines or the terminal ends
// before the results screen ("the input ended before the sobriety date was
// given"), with status 1 when no front end can show the screen (the
// program's own "Error 5 at pgm-ctr: N" and the reasons, a whole report), 2
// when the machine's clock cannot be written.
services::Result<int> runInteractive(const InteractiveOptions& options);

}  // namespace daywell::app
