#include "app/window_module.hpp"

#include <array>

#include "app/modules.hpp"
#include "platform/signals.hpp"
#include "platform/window/display_reachable.hpp"

namespace daywell::app {

std::unique_ptr<devices::FrontEnd> openWindowFrontEnd(std::string& reason) {
    if (!platform::graphicalDisplayReachable(reason)) {
        return nullptr;
    }
    const auto open = reinterpret_cast<devices::OpenFrontEndFunction>(
        moduleEntryPoint("daywell-window.so", devices::kOpenWindowEntryPoint, reason));
    if (open == nullptr) {
        return nullptr;
    }
    const devices::FrontEndContext context{platform::terminationFd()};
    std::array<char, 512> why{};
    std::unique_ptr<devices::FrontEnd> frontEnd(open(&context, why.data(), why.size()));
    if (!frontEnd) {
        reason = why.data();
    }
    return frontEnd;
}

}  // namespace daywell::app
