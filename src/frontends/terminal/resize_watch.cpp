/*
 * Turns SIGWINCH into a readable descriptor: the handler only notifies the pipe, and the reader
 * waits on resizeFd, then calls drainResizes.
 */
#include "frontends/terminal/resize_watch.hpp"

#include <unistd.h>

#include <csignal>

#include "services/notify_pipe.hpp"

namespace daywell::frontends {

namespace {

services::NotifyPipe resizePipe;
struct sigaction formerResizeAction = {};
bool resizeWatched = false;

extern "C" void onResize(int) {
    resizePipe.notify();
}

}  // namespace

services::Result<void> watchResizes() {
    if (resizeWatched) {
        return {};
    }
    // Opened before the handler is installed, so onResize cannot run ahead of the pipe it
    // notifies.
    if (auto opened = resizePipe.open(); !opened) {
        return opened;
    }
    struct sigaction action = {};
    action.sa_handler = onResize;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &action, &formerResizeAction);
    resizeWatched = true;
    return {};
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
    // Ends when read returns 0 or less, so an empty pipe must fail the read rather than block it.
    while (read(resizePipe.fds[0], bytes, sizeof bytes) > 0) {
    }
}

}  // namespace daywell::frontends
