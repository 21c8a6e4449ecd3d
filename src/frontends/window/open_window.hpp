// The window front end, from its module: the daywell-window module is loaded
// only when a window is wanted, so that --print and the terminal never load
// SDL and the libraries it brings.
#pragma once

#include <memory>

#include "frontends/front_end.hpp"
#include "services/result.hpp"

namespace daywell::frontends {

// A window on the graphical display. It fails, saying why, when no window can
// open: no graphical display reachable (decided before anything is loaded),
// the module missing or not loadable (without SDL, say), or the window itself
// refused.
services::Result<std::unique_ptr<FrontEnd>> openWindowFrontEnd();

}  // namespace daywell::frontends
