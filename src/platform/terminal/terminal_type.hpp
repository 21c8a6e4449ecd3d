// Whether the terminal on standard output can show the screen, judged from its
// terminal description (TERM) alone; nothing is sent to the terminal.
#pragma once

#include <string>

namespace daywell::platform {

// True when TERM names a terminal description that can place the cursor
// anywhere and clear the screen; otherwise false, with the reason in `reason`.
bool terminalTypeUsable(std::string& reason);

// For a terminal without an alternate screen (the Linux console): clears the
// screen in the terminal's own colours, so that Daywell's screen does not stay
// behind. Called after ncurses has ended its use of the terminal.
void clearIfNoAlternateScreen();

}  // namespace daywell::platform
