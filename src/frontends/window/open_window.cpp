/*
 * Checks first that a display is reachable, passing that failure on unchanged, and only then has
 * the window module loaded and its entry point called.
 */
#include "frontends/window/open_window.hpp"

#include "frontends/module_front_end.hpp"
#include "frontends/window/display_reachable.hpp"

namespace daywell::frontends {

services::Result<std::unique_ptr<FrontEnd>> openWindowFrontEnd() {
    if (const auto reachable = graphicalDisplayReachable(); !reachable) {
        return reachable.failure();
    }
    return openModuleFrontEnd("daywell-window.so", kOpenWindowEntryPoint, kModuleReasonRoom);
}

}  // namespace daywell::frontends
