#include "frontends/window/open_window.hpp"

#include "frontends/module_front_end.hpp"
#include "frontends/window/display_reachable.hpp"

namespace daywell::frontends {

services::Result<std::unique_ptr<frontends::FrontEnd>> openWindowFrontEnd() {
    if (const auto reachable = frontends::graphicalDisplayReachable(); !reachable) {
        return reachable.failure();
    }
    return openModuleFrontEnd("daywell-window.so", frontends::kOpenWindowEntryPoint,
                              kModuleReasonRoom);
}

}  // namespace daywell::frontends
