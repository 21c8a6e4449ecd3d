// Kept apart from the front end: <term.h>, for the reason curses refused a
// type, defines a macro for every capability name (lines, columns, bell, ...).
#include "frontends/terminal/terminal_type.hpp"

#include <curses.h>
#include <stdio_ext.h>
#include <term.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace daywell::frontends {

namespace {

// How curses, the first time it opened a terminal, took Ctrl+Z (SIGTSTP).
struct sigaction cursesSuspend = {};

}  // namespace

services::Result<void> checkTerminalType() {
    const char* type = std::getenv("TERM");
    if (type == nullptr || *type == '\0') {
        return services::Failure{"TERM is not set, so the terminal's type is unknown"};
    }
    const std::string named = std::string("the terminal type '") + type + "'";
    // Curses opens the terminal on nothing, where what it would write goes
    // nowhere (the handling of signals it takes stays, for when it opens the
    // terminal itself).
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> nowhere(std::fopen("/dev/null", "w"),
                                                                  std::fclose);
    if (nowhere == nullptr) {
        return services::Failure{std::string("/dev/null cannot be opened: ") +
                                 std::strerror(errno)};
    }
    SCREEN* probe = newterm(nullptr, nowhere.get(), stdin);
    bool placesCursor = false;
    int found = 1;
    if (probe != nullptr) {
        // The cursor placed at the top left from nowhere known: only a
        // terminal that can place its cursor anywhere can do it. Curses
        // writes that move through standard output's buffer, which is
        // emptied of it unwritten.
        set_term(probe);
        sigaction(SIGTSTP, nullptr, &cursesSuspend);
        std::fflush(stdout);
        placesCursor = mvcur(-1, -1, 0, 0) != ERR;
        __fpurge(stdout);
        endwin();
        delscreen(probe);
    } else {
        // Why curses refused it: a description it cannot drive (a hardcopy
        // terminal), none by that name, or no descriptions at all.
        found = tgetent(nullptr, type);
        if (cur_term != nullptr) {
            del_curterm(cur_term);
        }
    }
    if (probe == nullptr) {
        if (found == 1) {
            return services::Failure{named + " is a hardcopy terminal, which cannot show a screen"};
        }
        if (found == -1) {
            return services::Failure{
                named + " is unknown: no terminal descriptions (terminfo) are installed here"};
        }
        return services::Failure{named + " is unknown"};
    }
    if (!placesCursor) {
        return services::Failure{named + " cannot place the cursor or clear the screen"};
    }
    return {};
}

void keepCursesSuspend() {
    struct sigaction now = {};
    if (sigaction(SIGTSTP, nullptr, &now) == 0 && now.sa_handler == SIG_DFL &&
        cursesSuspend.sa_handler != SIG_DFL && cursesSuspend.sa_handler != SIG_IGN &&
        cursesSuspend.sa_handler != nullptr) {
        sigaction(SIGTSTP, &cursesSuspend, nullptr);
    }
}

bool leavesItsOwnScreen() {
    return exit_ca_mode != nullptr && *exit_ca_mode != '\0';
}

}  // namespace daywell::frontends
