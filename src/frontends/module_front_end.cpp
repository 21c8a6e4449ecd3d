/*
 * Looks up a function by name in a loadable module and calls it, passing on either the front end
 * it makes or the reason it wrote into a buffer lent for the call.
 */
#include "frontends/module_front_end.hpp"

#include <cstring>
#include <string>
#include <string_view>

#include "answer/texts.hpp"
#include "services/modules.hpp"
#include "services/signals.hpp"

namespace daywell::frontends {

services::Result<std::unique_ptr<FrontEnd>> openModuleFrontEnd(const char* fileName,
                                                               const char* entryPoint,
                                                               std::size_t reasonRoom) {
    const auto entry = services::moduleEntryPoint(fileName, entryPoint);
    if (!entry) {
        return entry.failure();
    }
    // Nothing checks this cast: entryPoint must name a function of exactly this type.
    const auto open = reinterpret_cast<OpenFrontEndFunction>(*entry);
    const FrontEndContext context{services::terminationFd()};
    // Starts as all NULs, so a module that writes nothing gives an empty reason; strnlen below
    // stops at the buffer's end even if no NUL is left.
    std::string why(reasonRoom, '\0');
    std::unique_ptr<FrontEnd> frontEnd(open(&context, why.data(), why.size()));
    if (!frontEnd) {
        // The module's line, up to its NUL, with nothing in it a terminal obeys.
        return services::Failure{
            answer::shownText(std::string_view(why.data(), strnlen(why.data(), why.size())))};
    }
    return frontEnd;
}

}  // namespace daywell::frontends
