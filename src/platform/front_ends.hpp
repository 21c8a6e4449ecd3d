// The front ends that present Daywell on Linux: a real window (SDL2) and the
// terminal (ncursesw). Each gives the display, keyboard and speaker of the
// devices seam; the clock is separate (system_clock.hpp).
#pragma once

#include <memory>
#include <string>

#include "platform/devices.hpp"

namespace daywell::platform {

class FrontEnd {
  public:
    virtual ~FrontEnd() = default;
    virtual Display& display() = 0;
    virtual Keyboard& keyboard() = 0;
    virtual Speaker& speaker() = 0;
};

// The terminal on standard input and output. Returns nullptr, with the reason
// in `reason`, when there is no usable terminal (not a terminal, TERM unusable).
// Nothing on the terminal changes until the display's takeMode.
std::unique_ptr<FrontEnd> openTerminalFrontEnd(std::string& reason);

// A window on the graphical display. Returns nullptr, with the reason in
// `reason`, when no window can open: no graphical display reachable (X11,
// Wayland, or the Linux console's graphics), or a build without the window
// front end. It decides that before it loads anything.
std::unique_ptr<FrontEnd> openWindowFrontEnd(std::string& reason);

}  // namespace daywell::platform
