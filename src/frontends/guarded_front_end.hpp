// A front end that keeps every exception on its side of a module's seam. The
// module has its own copy of the C++ runtime, so an exception thrown in it
// (std::bad_alloc, say) must not unwind into the program, whose runtime is
// another. What the wrapped front end throws ends the run as a lost display
// would: the display is given back, readKey gives kEndOfInput from then on,
// present and beep do nothing, and failure() gives the exception's message for
// the program to report.
#pragma once

#include <cstddef>
#include <memory>

#include "frontends/front_end.hpp"
#include "services/result.hpp"

namespace daywell::frontends {

std::unique_ptr<FrontEnd> guardedFrontEnd(std::unique_ptr<FrontEnd> frontEnd);

// How a module opens its front end: given the context, the front end, or why
// it does not open.
using OpenFunction =
    services::Result<std::unique_ptr<FrontEnd>> (*)(const FrontEndContext& context);

// All a module's entry point does (frontends/front_end.hpp), on the module's
// side of its C boundary: opens the front end with `open` and returns it
// guarded, or writes the error into `reason` and returns nullptr. Nothing
// thrown leaves it: an exception's message becomes the reason, and one that
// is no std::exception gives `unknownFailure`.
FrontEnd* openGuarded(OpenFunction open, const FrontEndContext* context, char* reason,
                      std::size_t reasonSize, const char* unknownFailure);

}  // namespace daywell::frontends
