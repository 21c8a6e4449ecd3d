// The daywell-window module's one entry point (devices/front_end.hpp).
#include <string>

#include "platform/window/window_front_end.hpp"

extern "C" __attribute__((visibility("default"))) daywell::devices::FrontEnd* daywell_open_window(
    const daywell::devices::FrontEndContext* context, char* reason, std::size_t reasonSize) {
    std::string why;
    auto frontEnd = daywell::platform::openWindow(
        context != nullptr ? *context : daywell::devices::FrontEndContext{}, why);
    if (!frontEnd) {
        daywell::devices::writeReason(why, reason, reasonSize);
    }
    return frontEnd.release();
}

// The entry point's type is the one the program looks it up as.
static_assert(std::is_same_v<decltype(&daywell_open_window), daywell::devices::OpenFrontEndFunction>);
