// The line front end. Waiting never uses the processor: a key read blocks in
// poll() on standard input and the pipe of the termination signals, and the
// beep's pause on that pipe alone; only while an escape sequence may still be
// arriving does a key read wait a short, bounded moment for the rest, as the
// terminal front end does.
//
// A write to standard output that fails for good (the reader has gone) is an
// error: the present throws, the program undoes its correction and gives the
// display back, and daywell says why and ends with status 1. While the display
// is held, a SIGPIPE that such a write raises is let pass, so that the write
// fails instead of ending the process with the terminal's settings still
// changed; a SIGPIPE sent from outside ends the run as any terminating signal
// does, with status 141.
//
// Ctrl+Z (or any stop) and then fg: the shell puts its own settings back on
// the terminal while Daywell is stopped, so on SIGCONT, when Daywell is again
// in the foreground, its raw mode is taken again.
#include "frontends/line/line_front_end.hpp"

#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "devices/keys.hpp"
#include "frontends/line_text.hpp"
#include "frontends/terminal_keys.hpp"
#include "services/result.hpp"
#include "services/signals.hpp"
#include "services/write_all.hpp"

namespace daywell::frontends {

namespace {

// How long the rest of an escape sequence may take to arrive after its ESC
// before the ESC counts as the Esc key (as in the terminal front end).
constexpr int kEscapeDelayMs = 100;
constexpr char kBell = '\a';

class LineFrontEnd final : public SelfContainedFrontEnd {
  public:
    explicit LineFrontEnd(bool utf8) : utf8_(utf8) {}
    ~LineFrontEnd() override { giveBack(); }
    LineFrontEnd(const LineFrontEnd&) = delete;
    LineFrontEnd& operator=(const LineFrontEnd&) = delete;

    bool takeMode() override;
    void present(const devices::ScreenImage& image) override;
    bool showsPixels() const override { return false; }  // its lines come from the record
    void giveBack() override;
    int readKey() override;
    void beep() override;

  private:
    void readInput();
    int takeKey(const DecodedKey& key);
    int endOfInput();

    const bool utf8_;
    bool inMode_ = false;
    std::optional<ScreenReading> shown_;  // how the last present read
    std::string pending_;                 // bytes read and not yet taken as keystrokes
    std::string typed_;                   // the last key given, as keyText writes it
    bool inputClosed_ = false;
    bool ended_ = false;
};

// What the handlers need, made ready while the display is held, and what
// giveBack puts back.
struct HeldMode {
    struct sigaction keptPipe = {};  // SIGPIPE's action before the display was held
    struct sigaction keptContinue = {};
    termios kept{};  // the terminal's own settings, while rawTaken
    termios raw{};
    bool rawTaken = false;
};
HeldMode held;

// A SIGPIPE raised by a write of this process's own (the reader has gone) is
// let pass: the write fails with EPIPE. One from anyone else goes on to the
// action it had before (the orderly end, 128 + 13), or stays ignored.
extern "C" void onPipe(int signal, siginfo_t* info, void*) {
    if (info != nullptr && info->si_code == SI_USER && info->si_pid == getpid()) {
        return;
    }
    if ((held.keptPipe.sa_flags & SA_SIGINFO) != 0) {
        held.keptPipe.sa_sigaction(signal, info, nullptr);
    } else if (held.keptPipe.sa_handler != SIG_IGN && held.keptPipe.sa_handler != SIG_DFL) {
        held.keptPipe.sa_handler(signal);
    } else if (held.keptPipe.sa_handler == SIG_DFL) {
        sigaction(SIGPIPE, &held.keptPipe, nullptr);
        raise(SIGPIPE);
    }
}

// Going on after a stop: the raw mode again, if Daywell holds the terminal's
// foreground (after bg it would only be stopped again for touching it; the
// next fg continues it once more).
extern "C" void onContinue(int) {
    const int savedErrno = errno;
    if (held.rawTaken && tcgetpgrp(STDIN_FILENO) == getpgrp()) {
        tcsetattr(STDIN_FILENO, TCSANOW, &held.raw);
    }
    errno = savedErrno;
}

// Writes all of `text` on standard output; the error says why it cannot. A
// terminating signal that cuts it short is no error: the program ends at its
// next key read.
services::Result<void> writeOut(std::string_view text) {
    const auto written = services::writeAll(STDOUT_FILENO, text);
    if (!written || *written == services::Delivery::readerGone) {
        return services::Failure{std::string("cannot write to standard output: ") +
                                 (written ? std::strerror(EPIPE) : written.error())};
    }
    return {};
}

bool LineFrontEnd::takeMode() {
    if (inMode_) {
        return true;
    }
    termios settings{};
    if (isatty(STDIN_FILENO) == 1 && tcgetattr(STDIN_FILENO, &settings) == 0) {
        termios raw = settings;
        // One key at a time, no echo, Enter as a carriage return, every
        // control key as its byte except those that send a signal.
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
        raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) {
            held.kept = settings;
            held.raw = raw;
            held.rawTaken = true;
        }
    }
    struct sigaction pipe = {};
    pipe.sa_sigaction = onPipe;
    pipe.sa_flags = SA_SIGINFO;
    sigemptyset(&pipe.sa_mask);
    sigaction(SIGPIPE, nullptr, &held.keptPipe);
    if (held.keptPipe.sa_handler != SIG_IGN) {  // ignored at start: left ignored
        sigaction(SIGPIPE, &pipe, nullptr);
    }
    struct sigaction resume = {};
    resume.sa_handler = onContinue;
    resume.sa_flags = SA_RESTART;
    sigemptyset(&resume.sa_mask);
    sigaction(SIGCONT, &resume, &held.keptContinue);
    inMode_ = true;
    return true;
}

void LineFrontEnd::present(const devices::ScreenImage& image) {
    if (!inMode_) {
        return;
    }
    ScreenReading reading = readScreen(image.record, utf8_);
    carryQuestion(shown_ ? &*shown_ : nullptr, reading);
    const std::string lines = linesAfterKey(shown_ ? &*shown_ : nullptr, reading, typed_);
    typed_.clear();
    shown_ = std::move(reading);
    if (const auto written = writeOut(lines); !written) {
        throw std::runtime_error(written.error());
    }
}

void LineFrontEnd::giveBack() {
    if (!inMode_) {
        return;
    }
    sigaction(SIGCONT, &held.keptContinue, nullptr);
    if (held.rawTaken) {
        held.rawTaken = false;
        tcsetattr(STDIN_FILENO, TCSANOW, &held.kept);
    }
    sigaction(SIGPIPE, &held.keptPipe, nullptr);
    inMode_ = false;
}

void LineFrontEnd::readInput() {
    char bytes[256];
    const ssize_t got = read(STDIN_FILENO, bytes, sizeof bytes);
    if (got > 0) {
        pending_.append(bytes, static_cast<std::size_t>(got));
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        inputClosed_ = true;  // end of file, a hang-up, or no input at all
    }
}

// Gives the key that the first bytes pending make, noting how it was typed.
int LineFrontEnd::takeKey(const DecodedKey& key) {
    typed_ = keyText(std::string_view(pending_).substr(0, key.length), key.code, utf8_);
    pending_.erase(0, key.length);
    return key.code;
}

int LineFrontEnd::endOfInput() {
    ended_ = true;
    return devices::kEndOfInput;
}

int LineFrontEnd::readKey() {
    for (;;) {
        if (ended_ || services::terminationSignal() != 0) {
            return endOfInput();
        }
        if (!pending_.empty()) {
            const DecodedKey key = decodeKey(pending_, utf8_, inputClosed_);
            if (key.length > 0) {
                return takeKey(key);
            }
        }
        if (inputClosed_ && pending_.empty()) {
            return endOfInput();
        }
        pollfd waits[2] = {
            {services::terminationFd(), POLLIN, 0},
            {inputClosed_ ? -1 : STDIN_FILENO, POLLIN, 0},
        };
        const int ready = poll(waits, 2, pending_.empty() ? -1 : kEscapeDelayMs);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            return endOfInput();
        }
        if (ready == 0) {  // the rest did not come: take the bytes as they are
            return takeKey(decodeKey(pending_, utf8_, true));
        }
        if (waits[1].revents != 0) {
            readInput();
        }
    }
}

void LineFrontEnd::beep() {
    if (inMode_ && isatty(STDOUT_FILENO) == 1) {
        // A bell that cannot be written is not an error: the pause still comes.
        static_cast<void>(writeOut(std::string_view(&kBell, 1)));
    }
    using SteadyClock = std::chrono::steady_clock;
    const auto end = SteadyClock::now() + std::chrono::milliseconds(devices::kBeepPauseMs);
    for (;;) {
        if (services::terminationSignal() != 0) {
            return;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - SteadyClock::now()).count();
        if (left <= 0) {
            return;
        }
        pollfd wait = {services::terminationFd(), POLLIN, 0};
        const int ready = poll(&wait, 1, static_cast<int>(left));
        // A timeout ends the pause whatever the clock says.
        if (ready == 0 || (ready < 0 && errno != EINTR)) {
            return;
        }
    }
}

}  // namespace

std::unique_ptr<FrontEnd> openLineFrontEnd() {
    std::setlocale(LC_CTYPE, "");
    const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    return std::make_unique<LineFrontEnd>(utf8);
}

}  // namespace daywell::frontends
