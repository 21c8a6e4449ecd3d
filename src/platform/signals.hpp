// Signals reach Daywell as pipes that become readable, so that a wait in
// poll() wakes up for them; the handlers do nothing else.
//
// Terminating signals (SIGINT, SIGTERM, SIGHUP) end Daywell in its orderly way:
// the handler only records the signal and makes a pipe readable, and whatever
// is waiting (a key read, the pause of a beep) wakes up, sees it and returns, so
// the program undoes its date correction and restores the display before it
// exits with 128 + the signal's number.
#pragma once

namespace daywell::platform {

// Installs the handlers (once; later calls do nothing). A hangup that is
// ignored when Daywell starts (as under nohup) is left ignored. Returns false, with
// errno set, when the pipe cannot be made.
bool installTerminationHandlers();

// The read end of the pipe: readable once a terminating signal has arrived.
// -1 before installTerminationHandlers.
int terminationFd();

// The first terminating signal that arrived, or 0.
int terminationSignal();

// Window-size changes (SIGWINCH) make another pipe readable in the same way,
// for the terminal front end, from watchResizes until stopWatchingResizes
// (which puts the former handling back). watchResizes returns false, with
// errno set, when the pipe cannot be made.
bool watchResizes();
void stopWatchingResizes();
// The read end of that pipe (-1 before the first watchResizes), and emptying it
// once the change has been followed.
int resizeFd();
void drainResizes();

}  // namespace daywell::platform
