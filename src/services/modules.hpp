// Daywell's own modules (the terminal, the window, the PNG writer): found beside the program
// (a build tree), then in the install's library directory, found from the
// program's own place so that an install moved elsewhere still finds them.
#pragma once

#include <cstddef>
#include <string_view>

#include "services/result.hpp"

namespace daywell::services {

// Loads module `fileName` (e.g. "daywell-window.so") and gives the address of
// its `entryPoint`. The module stays loaded for the rest of the process. It is
// checked from its file before the loader runs any of its code. The error
// says why not: not installed, not one that could only be Daywell's own (a
// folder others can write in on its way, another machine's, another build's),
// or not loadable (a library it needs is missing).
Result<void*> moduleEntryPoint(const char* fileName, const char* entryPoint);

// What a module's entry point does with the reason it made nothing: `why` into
// `reason` as a NUL-terminated line, cut to reasonSize.
inline void writeReason(std::string_view why, char* reason, std::size_t reasonSize) {
    if (reason == nullptr || reasonSize == 0) {
        return;
    }
    const std::size_t length = why.size() < reasonSize ? why.size() : reasonSize - 1;
    why.copy(reason, length);
    reason[length] = '\0';
}

}  // namespace daywell::services
