/*
 * Turns signals into bytes in two pipes, one for termination and one for resizes. The termination
 * handlers stay once installed, while the resize handler can be taken out and put in again over
 * the same pipe. The number of the first terminating signal is kept apart from its pipe, in an
 * atomic.
 */
#include "platform/signals.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <vector>

namespace daywell::platform {

namespace {

// A pipe that a signal handler makes readable; whatever waits in poll() on its
// read end wakes up.
struct NotifyPipe {
    int fds[2] = {-1, -1};

    // An open pipe is kept, so watching resizes again makes no new one. A failed pipe2 leaves both
    // descriptors at -1, and a later call tries again.
    bool open() { return fds[0] != -1 || pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0; }

    // Async-signal-safe. The pipe is non-blocking: if it is full, a byte is
    // already waiting.
    void notify() const {
        // The handler may interrupt code that is about to read errno, which write can change.
        const int savedErrno = errno;
        const char byte = 1;
        [[maybe_unused]] const auto written = write(fds[1], &byte, 1);
        errno = savedErrno;
    }
};

std::atomic<int> caughtSignal{0};
NotifyPipe terminationPipe;
NotifyPipe resizePipe;
struct sigaction formerResizeAction = {};
bool resizeWatched = false;

extern "C" void onTerminationSignal(int signal) {
    int expected = 0;
    // The exchange succeeds only from 0: after SIGINT (2), a SIGTERM leaves the 2 in place.
    caughtSignal.compare_exchange_strong(expected, signal);
    terminationPipe.notify();
}

extern "C" void onResize(int) {
    resizePipe.notify();
}

}  // namespace

bool installTerminationHandlers() {
    if (terminationPipe.fds[0] != -1) {
        return true;
    }
    // The pipe is made before any handler is installed, so that the first signal caught has
    // somewhere to write.
    if (!terminationPipe.open()) {
        return false;
    }
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocking read returns with EINTR
    for (const int signal : terminatingSignals()) {
        // A signal ignored at start (a hangup under nohup) stays ignored.
        struct sigaction previous = {};
        if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) {
            continue;
        }
        sigaction(signal, &action, nullptr);
    }
    return true;
}

// Signals that end the process by default. SIGKILL cannot be caught, and those of a crash, such as
// SIGSEGV, are left out.
const std::vector<int>& terminatingSignals() {
    static const std::vector<int> signals = [] {
        std::vector<int> list = {SIGHUP,  SIGINT,  SIGQUIT, SIGPIPE,   SIGALRM, SIGTERM, SIGUSR1,
                                 SIGUSR2, SIGPOLL, SIGPROF, SIGVTALRM, SIGXCPU, SIGXFSZ};
#ifdef SIGSTKFLT
        list.push_back(SIGSTKFLT);
#endif
#ifdef SIGPWR
        list.push_back(SIGPWR);
#endif
        for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
            list.push_back(signal);
        }
        return list;
    }();
    return signals;
}

int terminationFd() {
    return terminationPipe.fds[0];
}

int terminationSignal() {
    return caughtSignal.load();
}

bool watchResizes() {
    if (resizeWatched) {
        return true;
    }
    if (!resizePipe.open()) {
        return false;
    }
    struct sigaction action = {};
    action.sa_handler = onResize;
    sigemptyset(&action.sa_mask);
    // Unlike a terminating signal, a resize lets an interrupted blocking read carry on.
    action.sa_flags = SA_RESTART;
    // The former action is saved only while no watch is on; a second save would store onResize
    // itself, and stopWatchingResizes would put that back.
    sigaction(SIGWINCH, &action, &formerResizeAction);
    resizeWatched = true;
    return true;
}

void stopWatchingResizes() {
    if (resizeWatched) {
        sigaction(SIGWINCH, &formerResizeAction, nullptr);
        resizeWatched = false;
    }
}

int resizeFd() {
    return resizePipe.fds[0];
}

void drainResizes() {
    char bytes[64];
    // Several resizes may have left a byte each; the non-blocking read fails once the pipe is
    // empty, which ends the loop.
    while (read(resizePipe.fds[0], bytes, sizeof bytes) > 0) {
    }
}

}  // namespace daywell::platform
