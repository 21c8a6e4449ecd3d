// Window-size changes (SIGWINCH) as a pipe that becomes readable, for the
// terminal front end, which waits on it in poll() beside its input. It lives
// with the terminal, in its module: nothing else follows the terminal's size.
#pragma once

#include "services/result.hpp"

namespace daywell::frontends {

// From watchResizes until stopWatchingResizes (which puts the former handling
// back). watchResizes fails, with the system's words for why, when the pipe
// cannot be made.
services::Result<void> watchResizes();
void stopWatchingResizes();
// The read end of that pipe (-1 before the first watchResizes), and emptying it
// once the change has been followed.
int resizeFd();
void drainResizes();

}  // namespace daywell::frontends
