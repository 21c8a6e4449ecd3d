#include "platform/signals.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

namespace daywell::platform {

namespace {

std::atomic<int> caughtSignal{0};
int pipeFds[2] = {-1, -1};

extern "C" void onTerminationSignal(int signal) {
    int expected = 0;
    caughtSignal.compare_exchange_strong(expected, signal);
    const int savedErrno = errno;
    const char byte = 1;
    // The pipe is non-blocking: if it is full, a byte is already waiting.
    [[maybe_unused]] const auto written = write(pipeFds[1], &byte, 1);
    errno = savedErrno;
}

}  // namespace

bool installTerminationHandlers() {
    if (pipeFds[0] != -1) {
        return true;
    }
    if (pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        return false;
    }
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocking read returns with EINTR
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        // A hangup ignored at start (under nohup) stays ignored.
        struct sigaction previous = {};
        if (signal == SIGHUP && sigaction(signal, nullptr, &previous) == 0 &&
            previous.sa_handler == SIG_IGN) {
            continue;
        }
        sigaction(signal, &action, nullptr);
    }
    return true;
}

int terminationFd() {
    return pipeFds[0];
}

int terminationSignal() {
    return caughtSignal.load();
}

}  // namespace daywell::platform
