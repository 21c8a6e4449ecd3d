// A front end from one of the program's modules (the terminal's, the
// window's): the module loaded, its entry point called with the context the
// program hands every front end.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "frontends/front_end.hpp"

namespace daywell::frontends {

// The room a module is given for its reason, unless it needs more.
inline constexpr std::size_t kModuleReasonRoom = 512;

// The front end of module `fileName`, opened through its entry point
// `entryPoint` (frontends/front_end.hpp) with the termination signals' pipe in
// its context. nullptr, with the reason in `reason`, when the module cannot be
// loaded or its front end does not open; `reasonRoom` bytes are given for the
// module's own reason.
std::unique_ptr<devices::FrontEnd> openModuleFrontEnd(const char* fileName, const char* entryPoint,
                                                      std::size_t reasonRoom, std::string& reason);

}  // namespace daywell::frontends
