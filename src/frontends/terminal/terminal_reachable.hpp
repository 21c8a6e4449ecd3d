// Whether the terminal front end is worth trying: decided before its module,
// and with it terminfo's library, is loaded, and again by the front end itself.
#pragma once

#include <unistd.h>

#include <string>

namespace daywell::frontends {

// True when standard output is a terminal; otherwise false, with the reason in
// `reason`.
inline bool terminalReachable(std::string& reason) {
    if (isatty(STDOUT_FILENO) == 0) {
        reason = "standard output is not a terminal";
        return false;
    }
    return true;
}

}  // namespace daywell::frontends
