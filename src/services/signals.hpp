// Signals reach Daywell as pipes that become readable, so that a wait in
// poll() wakes up for them; the handlers do nothing else.
//
// Terminating signals (every signal whose default action ends the process and
// that comes from outside it: SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE,
// SIGALRM, SIGUSR1, SIGUSR2 and the others, listed by terminatingSignals) end
// Daywell in its orderly way: the handler only records the signal and makes a
// pipe readable, and whatever is waiting (a key read, the pause of a beep)
// wakes up, sees it and returns, so the program undoes its date correction and
// gives the display back before it exits with 128 + the signal's number. The
// signals of a fault in the program itself (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGTRAP, SIGSYS, SIGABRT) keep their default action: after one of them
// there is no going on to an orderly end.
//
// This state belongs to the program: a front end in a module (the terminal,
// the window) has its own copy of whatever it links, so it is handed the
// termination pipe's descriptor (frontends::FrontEndContext) and calls nothing
// here. Window-size changes are the terminal's own business (curses follows
// them there).
#pragma once

#include <csignal>
#include <vector>

#include "services/result.hpp"

namespace daywell::services {

// Installs the handlers (once; later calls do nothing). A signal that is
// ignored when Daywell starts (a hangup under nohup) is left ignored. Fails
// when the pipe cannot be made ("cannot prepare for signals: ...").
Result<void> installTerminationHandlers();

// The signals installTerminationHandlers catches.
const std::vector<int>& terminatingSignals();

// The same signals as a set, for sigprocmask and its kin.
sigset_t terminatingSignalSet();

// The read end of the pipe: readable once a terminating signal has arrived.
// -1 before installTerminationHandlers.
int terminationFd();

// The first terminating signal that arrived, or 0.
int terminationSignal();

}  // namespace daywell::services
