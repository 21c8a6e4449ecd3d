// A front end from one of the program's modules (the terminal's, the
// window's): the module loaded, its entry point called with the context the
// program hands every front end.
#pragma once

#include <cstddef>
#include <memory>

#include "frontends/front_end.hpp"
#include "services/result.hpp"

namespace daywell::frontends {

// The room a module is given for its reason, unless it needs more.
inline constexpr std::size_t kModuleReasonRoom = 512;

// The front end of module `fileName`, opened through its entry point
// `entryPoint` (frontends/front_end.hpp) with the termination signals' pipe in
// its context. It fails when the module cannot be loaded or its front end does
// not open, with the module's reason for it, for which `reasonRoom` bytes are
// given.
services::Result<std::unique_ptr<FrontEnd>> openModuleFrontEnd(const char* fileName,
                                                               const char* entryPoint,
                                                               std::size_t reasonRoom);

}  // namespace daywell::frontends
