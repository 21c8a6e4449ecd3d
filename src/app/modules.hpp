// Daywell's own modules (the terminal, the window, the PNG writer): found beside the program
// (a build tree), then in the install's library directory, found from the
// program's own place so that an install moved elsewhere still finds them.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "devices/front_end.hpp"

namespace daywell::app {

// Loads module `fileName` (e.g. "daywell-window.so") and gives the address of
// its `entryPoint`. The module stays loaded for the rest of the process. On
// failure, nullptr with the reason in `reason`: not installed, not loadable
// (a library it needs is missing), or not one of Daywell's.
void* moduleEntryPoint(const char* fileName, const char* entryPoint, std::string& reason);

// The room a module is given for its reason, unless it needs more.
inline constexpr std::size_t kModuleReasonRoom = 512;

// The front end of module `fileName`, opened through its entry point
// `entryPoint` (devices/front_end.hpp) with the termination signals' pipe in
// its context. nullptr, with the reason in `reason`, when the module cannot be
// loaded or its front end does not open; `reasonRoom` bytes are given for the
// module's own reason.
std::unique_ptr<devices::FrontEnd> openModuleFrontEnd(const char* fileName, const char* entryPoint,
                                                      std::size_t reasonRoom, std::string& reason);

}  // namespace daywell::app
