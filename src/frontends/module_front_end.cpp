#include "frontends/module_front_end.hpp"

#include <cstring>

#include "services/modules.hpp"
#include "services/signals.hpp"

namespace daywell::frontends {

std::unique_ptr<devices::FrontEnd> openModuleFrontEnd(const char* fileName, const char* entryPoint,
                                                      std::size_t reasonRoom, std::string& reason) {
    const auto open = reinterpret_cast<devices::OpenFrontEndFunction>(
        services::moduleEntryPoint(fileName, entryPoint, reason));
    if (open == nullptr) {
        return nullptr;
    }
    const devices::FrontEndContext context{services::terminationFd()};
    std::string why(reasonRoom, '\0');
    std::unique_ptr<devices::FrontEnd> frontEnd(open(&context, why.data(), why.size()));
    if (!frontEnd) {
        reason.assign(why.data(), strnlen(why.data(), why.size()));  // the line, up to its NUL
    }
    return frontEnd;
}

}  // namespace daywell::frontends
