// Whether a window is worth trying: decided before the window module, and
// with it SDL and its libraries, is loaded.
#pragma once

#include "services/result.hpp"

namespace daywell::frontends {

// Works where a graphical display looks reachable: X11 or Wayland named in the
// environment, or the Linux console with a graphics card to drive and a
// keyboard to read; or where SDL_VIDEODRIVER names a driver, the user's own
// choice. Elsewhere SDL would fall back to a driver that shows nothing.
services::Result<void> graphicalDisplayReachable();

}  // namespace daywell::frontends
