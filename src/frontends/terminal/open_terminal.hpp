// The terminal front end, from its module: the daywell-terminal module is
// loaded only when the terminal is wanted, so that --print, --line and the
// window never load curses.
#pragma once

#include <memory>

#include "frontends/front_end.hpp"
#include "services/result.hpp"

namespace daywell::frontends {

// The terminal on standard input and output. It fails, saying why, when it
// cannot open: standard output not a terminal (decided before anything is
// loaded), the module missing or not loadable, or no usable terminal (TERM
// unset or unknown here, a terminal that cannot place the cursor).
services::Result<std::unique_ptr<FrontEnd>> openTerminalFrontEnd();

}  // namespace daywell::frontends
