/*
 * Opens the window front end in two steps: the display is checked first, so without one the module
 * is never asked for.
 */
#include "app/window_module.hpp"

#include "app/modules.hpp"
#include "platform/window/display_reachable.hpp"

namespace daywell::app {

std::unique_ptr<devices::FrontEnd> openWindowFrontEnd(std::string& reason) {
    if (!platform::graphicalDisplayReachable(reason)) {
        return nullptr;
    }
    return openModuleFrontEnd("daywell-window.so", devices::kOpenWindowEntryPoint,
                              kModuleReasonRoom, reason);
}

}  // namespace daywell::app
