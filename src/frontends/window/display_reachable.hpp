// Whether a window is worth trying: decided before the window module, and
// with it SDL and its libraries, is loaded.
#pragma once

#include <string>

namespace daywell::frontends {

// True where a graphical display looks reachable: X11 or Wayland named in the
// environment, or the Linux console with a graphics card to drive and a
// keyboard to read; or where SDL_VIDEODRIVER names a driver, the user's own
// choice. Otherwise false, with the reason in `reason`: SDL would fall back to
// a driver that shows nothing.
bool graphicalDisplayReachable(std::string& reason);

}  // namespace daywell::frontends
