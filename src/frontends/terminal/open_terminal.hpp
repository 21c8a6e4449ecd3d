// The terminal front end, from its module: the daywell-terminal module is
// loaded only when the terminal is wanted, so that --print, --line and the
// window never load terminfo's library.
#pragma once

#include <memory>
#include <string>

#include "frontends/front_end.hpp"

namespace daywell::frontends {

// The terminal on standard input and output. Returns nullptr, with the reason
// in `reason`, when it cannot open: standard output not a terminal (decided
// before anything is loaded), the module missing or not loadable, or no usable
// terminal (TERM unset or unknown here, a terminal that cannot place the
// cursor).
std::unique_ptr<devices::FrontEnd> openTerminalFrontEnd(std::string& reason);

}  // namespace daywell::frontends
