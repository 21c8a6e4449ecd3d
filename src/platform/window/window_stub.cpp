// The window front end of a build without SDL2: never available.
#include "platform/front_ends.hpp"

namespace daywell::platform {

std::unique_ptr<FrontEnd> openWindowFrontEnd(std::string& reason) {
    reason = "this build of Daywell has no window front end";
    return nullptr;
}

}  // namespace daywell::platform
