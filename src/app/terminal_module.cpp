#include "app/terminal_module.hpp"

#include <cstdlib>
#include <cstring>

#include "app/modules.hpp"
#include "platform/terminal/terminal_reachable.hpp"

namespace daywell::app {

std::unique_ptr<devices::FrontEnd> openTerminalFrontEnd(std::string& reason) {
    if (!platform::terminalReachable(reason)) {
        return nullptr;
    }
    // The terminal's reasons name its type, whatever TERM's length: room for
    // the words and the whole of TERM.
    const char* type = std::getenv("TERM");
    const std::size_t room = kModuleReasonRoom + (type != nullptr ? std::strlen(type) : 0);
    return openModuleFrontEnd("daywell-terminal.so", devices::kOpenTerminalEntryPoint, room, reason);
}

}  // namespace daywell::app
