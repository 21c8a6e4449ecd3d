#include "frontends/terminal/open_terminal.hpp"

#include <cstdlib>
#include <cstring>

#include "frontends/module_front_end.hpp"
#include "frontends/terminal/terminal_reachable.hpp"

namespace daywell::frontends {

services::Result<std::unique_ptr<FrontEnd>> openTerminalFrontEnd() {
    if (const auto reachable = terminalReachable(); !reachable) {
        return reachable.failure();
    }
    // The terminal's reasons name its type, whatever TERM's length: room for
    // the words and the whole of TERM.
    const char* type = std::getenv("TERM");
    const std::size_t room = kModuleReasonRoom + (type != nullptr ? std::strlen(type) : 0);
    return openModuleFrontEnd("daywell-terminal.so", kOpenTerminalEntryPoint, room);
}

}  // namespace daywell::frontends
