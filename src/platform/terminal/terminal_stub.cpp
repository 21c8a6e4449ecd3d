// Placeholder until the terminal front end exists.
#include "platform/front_ends.hpp"

namespace daywell::platform {

std::unique_ptr<FrontEnd> openTerminalFrontEnd(std::string& reason) {
    reason = "the terminal front end is not built yet";
    return nullptr;
}

}  // namespace daywell::platform
