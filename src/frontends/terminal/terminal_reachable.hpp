// Whether the terminal front end is worth trying: decided before its module,
// and with it curses, is loaded, and again by the front end itself.
#pragma once

#include <unistd.h>

#include "services/result.hpp"

namespace daywell::frontends {

// Works when standard output is a terminal.
inline services::Result<void> terminalReachable() {
    if (isatty(STDOUT_FILENO) == 0) {
        return services::Failure{"standard output is not a terminal"};
    }
    return {};
}

}  // namespace daywell::frontends
