/*
 * Writes from the front of a shrinking view until nothing is left, sorting each errno into retry,
 * wait, early Delivery or Failure.
 */
#include "services/write_all.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "services/signals.hpp"

namespace daywell::services {

Result<Delivery> writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written >= 0) {
            // After 4 of 10 bytes, the view keeps the last 6.
            text.remove_prefix(static_cast<std::size_t>(written));
            // A write cut short may have been cut by a signal's handler.
            if (!text.empty() && terminationSignal() != 0) {
                return Delivery::signalled;
            }
        } else if (errno == EINTR) {
            if (terminationSignal() != 0) {
                return Delivery::signalled;
            }
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd ready = {fd, POLLOUT, 0};
            ::poll(&ready, 1, -1);
        } else if (errno == EPIPE) {
            // Reached only where SIGPIPE is caught, blocked or ignored: its default action ends
            // the process before write() returns.
            return Delivery::readerGone;
        } else {
            return Failure{std::strerror(errno)};
        }
    }
    return Delivery::whole;
}

}  // namespace daywell::services
