// The terminal front end: Daywell's 80 x 30 text cells in the terminal on
// standard input and output, drawn by curses. The program reaches it through the
// daywell-terminal module (terminal_module.cpp), which alone links curses.
#pragma once

#include <memory>

#include "frontends/front_end.hpp"
#include "services/result.hpp"

namespace daywell::frontends {

// The terminal on standard input and output, opened by curses. It fails,
// saying why, when there is no usable terminal (not a terminal, TERM
// unusable). Nothing is written to the terminal until the display's takeMode.
services::Result<std::unique_ptr<FrontEnd>> openTerminalFrontEnd(const FrontEndContext& context);

}  // namespace daywell::frontends
