#include "services/signals.hpp"

#include <atomic>
#include <csignal>
#include <utility>
#include <vector>

#include "services/notify_pipe.hpp"

namespace daywell::services {

namespace {

std::atomic<int> caughtSignal{0};
// The pipe's ends, made once and open for the rest of the process (never
// closed, so that a signal that comes as the process ends writes into no
// other file); the handler reads the write end's number alone.
NotifyEnds* terminationPipe = nullptr;
std::atomic<int> notifyFd{-1};

extern "C" void onTerminationSignal(int signal) {
    int expected = 0;
    caughtSignal.compare_exchange_strong(expected, signal);
    notifyThrough(notifyFd.load());
}

}  // namespace

Result<void> installTerminationHandlers() {
    if (terminationPipe != nullptr) {
        return {};
    }
    auto opened = openNotifyPipe();
    if (!opened) {
        return Failure{"cannot prepare for signals: " + opened.error()};
    }
    terminationPipe = new NotifyEnds(std::move(*opened));
    notifyFd = terminationPipe->writeEnd.get();
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocking read returns with EINTR
    // One call for each signal: the handler goes in and the former action
    // comes out. A signal ignored at start (a hangup under nohup) is ignored
    // again at once, and one that arrives meanwhile waits, blocked, to be
    // dropped by that (or handled, where it was not ignored).
    const sigset_t all = terminatingSignalSet();
    sigset_t before;
    sigprocmask(SIG_BLOCK, &all, &before);
    for (const int signal : terminatingSignals()) {
        struct sigaction previous = {};
        if (sigaction(signal, &action, &previous) == 0 && previous.sa_handler == SIG_IGN) {
            sigaction(signal, &previous, nullptr);
        }
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return {};
}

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

sigset_t terminatingSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : terminatingSignals()) {
        sigaddset(&set, signal);
    }
    return set;
}

int terminationFd() {
    return terminationPipe != nullptr ? terminationPipe->readEnd.get() : -1;
}

int terminationSignal() {
    return caughtSignal.load();
}

}  // namespace daywell::services
