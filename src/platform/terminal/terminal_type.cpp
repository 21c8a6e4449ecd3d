// Kept apart from the front end: <term.h> defines a macro for every capability
// name (lines, columns, bell, ...).
#include "platform/terminal/terminal_type.hpp"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace daywell::platform {

namespace {

bool hasString(const char* capability) {
    char* value = tigetstr(capability);
    // tigetstr gives (char*) -1 for a name that is not a string capability.
    return value != nullptr && reinterpret_cast<std::intptr_t>(value) != -1;
}

}  // namespace

bool terminalTypeUsable(std::string& reason) {
    const char* type = std::getenv("TERM");
    if (type == nullptr || *type == '\0') {
        reason = "TERM is not set, so the terminal's type is unknown";
        return false;
    }
    int error = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) {
        reason = error == 0 ? std::string("the terminal type '") + type +
                                  "' cannot show a screen (a hardcopy or generic type)"
                            : std::string("the terminal type '") + type + "' is unknown here";
        return false;
    }
    const bool usable = hasString("cup") && hasString("clear");
    del_curterm(cur_term);
    if (!usable) {
        reason = std::string("the terminal type '") + type +
                 "' cannot place the cursor or clear the screen";
    }
    return usable;
}

void clearIfNoAlternateScreen() {
    if (!hasString("rmcup") && hasString("clear")) {
        putp(tigetstr("clear"));
        std::fflush(stdout);
    }
}

}  // namespace daywell::platform
