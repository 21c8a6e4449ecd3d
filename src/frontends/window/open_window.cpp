#include "frontends/window/open_window.hpp"

#include "frontends/module_front_end.hpp"
#include "frontends/window/display_reachable.hpp"

namespace daywell::frontends {

std::unique_ptr<devices::FrontEnd> openWindowFrontEnd(std::string& reason) {
    if (!frontends::graphicalDisplayReachable(reason)) {
        return nullptr;
    }
    return openModuleFrontEnd("daywell-window.so", devices::kOpenWindowEntryPoint,
                              kModuleReasonRoom, reason);
}

}  // namespace daywell::frontends
