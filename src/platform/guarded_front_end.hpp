// A front end that keeps every exception on its side of a module's seam. The
// module has its own copy of the C++ runtime, so an exception thrown in it
// (std::bad_alloc, say) must not unwind into the program, whose runtime is
// another. What the wrapped front end throws ends the run as a lost display
// would: the display is given back, readKey gives kEndOfInput from then on,
// present and beep do nothing, and failure() gives the exception's message for
// the program to report.
#pragma once

#include <memory>

#include "devices/front_end.hpp"

namespace daywell::platform {

std::unique_ptr<devices::FrontEnd> guardedFrontEnd(std::unique_ptr<devices::FrontEnd> frontEnd);

}  // namespace daywell::platform
