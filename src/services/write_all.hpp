// The one writer of a whole buffer to a descriptor, for the program's output,
// its files and --line. (A signal handler's byte into a pipe is written apart,
// notify_pipe.hpp: it must be async-signal-safe.)
//
//   const auto written = writeAll(STDOUT_FILENO, text);
//   if (!written) { ...the system's words: "No space left on device"... }
//   else if (*written == Delivery::readerGone) { ...the reader wants no more... }
#pragma once

#include <string_view>

#include "services/result.hpp"

namespace daywell::services {

// How a write of a whole text ended when no error stopped it.
enum class Delivery {
    whole,       // every byte written
    readerGone,  // the reader of a pipe or socket had gone (EPIPE)
    signalled,   // cut short by a terminating signal (signals.hpp) that arrived meanwhile
};

// Writes all of `text` to descriptor `fd`: on after partial writes and after
// interruptions, waiting while a descriptor that does not block is full;
// but once a terminating signal has arrived (the program goes on to end for
// it), a write that it interrupts or cuts short is not taken up again. Fails
// with the system's words for any other error.
Result<Delivery> writeAll(int fd, std::string_view text);

}  // namespace daywell::services
