// Whether curses can drive the terminal that TERM names, decided when the
// front end opens, before anything on the terminal changes.
#pragma once

#include "services/result.hpp"

namespace daywell::frontends {

// Works when curses can show a screen on the terminal type that TERM names
// and place its cursor anywhere; otherwise the error says why (TERM unset, a
// type unknown here, a hardcopy terminal, one that cannot place its cursor).
// Nothing is written to the terminal. The locale is set first.
services::Result<void> checkTerminalType();

// Curses takes Ctrl+Z only the first time it opens a terminal in a process
// (here, the check): when it opens the terminal again, its handling is put
// back where Ctrl+Z was left to the system.
void keepCursesSuspend();

// Whether the terminal that curses drives now goes back to a screen of the
// user's own when curses leaves it (an alternate screen), or keeps showing
// what was drawn last.
bool leavesItsOwnScreen();

}  // namespace daywell::frontends
