// The window front end, from its module: the daywell-window module is loaded
// only when a window is wanted, so that --print and the terminal never load
// SDL and the libraries it brings.
#pragma once

#include <memory>
#include <string>

#include "frontends/front_end.hpp"

namespace daywell::frontends {

// A window on the graphical display. Returns nullptr, with the reason in
// `reason`, when no window can open: no graphical display reachable (decided
// before anything is loaded), the module missing or not loadable (without SDL,
// say), or the window itself refused.
std::unique_ptr<devices::FrontEnd> openWindowFrontEnd(std::string& reason);

}  // namespace daywell::frontends
