// The window front end: Daywell's picture in a window of its own, through SDL2.
// Built into the daywell-window module (window_module.cpp), which the program
// loads only when a window is wanted.
#pragma once

#include <memory>

#include "frontends/front_end.hpp"
#include "services/result.hpp"

namespace daywell::frontends {

// Opens the window, hidden until the first present. It fails, saying why, when
// no window can open: SDL cannot start, finds only a driver that shows nothing
// (unless SDL_VIDEODRIVER names it), or the window cannot take a picture.
// Whether a display is reachable at all is decided before, by
// graphicalDisplayReachable (display_reachable.hpp).
services::Result<std::unique_ptr<FrontEnd>> openWindow(const FrontEndContext& context);

}  // namespace daywell::frontends
