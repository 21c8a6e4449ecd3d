// The daywell-window module's one entry point (frontends/front_end.hpp). The
// module links the shared C++ runtime and the program has its own copy
// (cmake/StartUp.cmake), so no exception leaves it: not from here, nor from the
// front end it returns (guarded_front_end.hpp).
#include <type_traits>

#include "frontends/guarded_front_end.hpp"
#include "frontends/window/window_front_end.hpp"

extern "C" __attribute__((visibility("default"))) daywell::frontends::FrontEnd* daywell_open_window(
    const daywell::frontends::FrontEndContext* context, char* reason, std::size_t reasonSize) {
    return daywell::frontends::openGuarded(daywell::frontends::openWindow, context, reason,
                                           reasonSize,
                                           "an unknown failure in the window front end");
}

// The entry point's type is the one the program looks it up as.
static_assert(
    std::is_same_v<decltype(&daywell_open_window), daywell::frontends::OpenFrontEndFunction>);
