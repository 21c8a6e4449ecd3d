// A pipe that a signal handler makes readable, so that whatever waits in
// poll() on its read end wakes up: the termination signals' (signals.cpp).
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "services/result.hpp"
#include "services/unique_fd.hpp"

namespace daywell::services {

// Makes a byte wait in the pipe whose write end is `writeFd`. Async-signal-
// safe, errno kept. The pipe does not block: if it is full, a byte is already
// waiting.
inline void notifyThrough(int writeFd) {
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(writeFd, &byte, 1);
    errno = savedErrno;
}

// The two ends of such a pipe, each closed with its owner.
struct NotifyEnds {
    UniqueFd readEnd;
    UniqueFd writeEnd;
};

// Makes the pipe (close-on-exec, neither end blocking); the system's words for
// why it cannot.
inline Result<NotifyEnds> openNotifyPipe() {
    int fds[2] = {-1, -1};
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        return Failure{std::strerror(errno)};
    }
    return NotifyEnds{UniqueFd(fds[0]), UniqueFd(fds[1])};
}

}  // namespace daywell::services
