// A pipe that a signal handler makes readable, so that whatever waits in
// poll() on its read end wakes up: the termination signals' (signals.cpp) and
// the terminal's window-size changes (terminal/resize_watch.cpp).
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "services/result.hpp"

namespace daywell::services {

struct NotifyPipe {
    int fds[2] = {-1, -1};

    // Makes the pipe (once); the system's words for why it cannot.
    Result<void> open() {
        if (fds[0] == -1 && pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
            return Failure{std::strerror(errno)};
        }
        return {};
    }

    // Async-signal-safe. The pipe is non-blocking: if it is full, a byte is
    // already waiting.
    void notify() const {
        const int savedErrno = errno;
        const char byte = 1;
        [[maybe_unused]] const auto written = write(fds[1], &byte, 1);
        errno = savedErrno;
    }
};

}  // namespace daywell::services
