// The daywell-window module's one entry point (devices/front_end.hpp).
#include <algorithm>
#include <string>

#include "platform/window/window_front_end.hpp"

extern "C" __attribute__((visibility("default"))) daywell::devices::FrontEnd* daywell_open_window(
    const daywell::devices::FrontEndContext* context, char* reason, std::size_t reasonSize) {
    std::string why;
    auto frontEnd = daywell::platform::openWindow(
        context != nullptr ? *context : daywell::devices::FrontEndContext{}, why);
    if (!frontEnd && reason != nullptr && reasonSize > 0) {
        const std::size_t length = std::min(why.size(), reasonSize - 1);
        why.copy(reason, length);
        reason[length] = '\0';
    }
    return frontEnd.release();
}

// The entry point's type is the one the program looks it up as.
static_assert(std::is_same_v<decltype(&daywell_open_window), daywell::devices::OpenFrontEndFunction>);
