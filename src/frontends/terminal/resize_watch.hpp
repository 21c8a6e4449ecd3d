// Window-size changes (SIGWINCH) as a pipe that becomes readable, for the
// terminal front end, which waits on it in poll() beside its input. It lives
// with the terminal, in its module: nothing else follows the terminal's size.
#pragma once

namespace daywell::frontends {

// From watchResizes until stopWatchingResizes (which puts the former handling
// back). watchResizes returns false, with errno set, when the pipe cannot be
// made.
bool watchResizes();
void stopWatchingResizes();
// The read end of that pipe (-1 before the first watchResizes), and emptying it
// once the change has been followed.
int resizeFd();
void drainResizes();

}  // namespace daywell::frontends
