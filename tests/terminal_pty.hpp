// A child process on a new pseudo-terminal, and this side of it: what the
// terminal front end's tests drive the real front end with. The child's
// standard input and output are the terminal's; it writes its report on a
// pipe; this side types keys, reads what the child writes, closes the
// terminal or signals the child. What the child writes is also played into a
// terminal emulator (libvterm) of the same size: what a user would see there
// (the screen's text, the bells, the alternate screen, the cursor) is what the
// terminal front end's tests check, whatever bytes curses chose to write it.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "frontends/terminal/terminal_front_end.hpp"
#include "services/signals.hpp"

namespace daywell::testing {

// A terminal emulator's screen, fed with what a program writes.
class EmulatedScreen {
  public:
    EmulatedScreen(int rows, int columns)
        : rows_(rows), columns_(columns), terminal_(vterm_new(rows, columns)) {
        vterm_set_utf8(terminal_, 1);
        screen_ = vterm_obtain_screen(terminal_);
        callbacks_.bell = [](void* self) {
            ++static_cast<EmulatedScreen*>(self)->bells_;
            return 1;
        };
        callbacks_.settermprop = [](VTermProp property, VTermValue* value, void* self) {
            auto& screen = *static_cast<EmulatedScreen*>(self);
            if (property == VTERM_PROP_ALTSCREEN) {
                screen.alternate_ = value->boolean != 0;
            } else if (property == VTERM_PROP_CURSORVISIBLE) {
                screen.cursorVisible_ = value->boolean != 0;
            }
            return 1;
        };
        vterm_screen_set_callbacks(screen_, &callbacks_, this);
        vterm_screen_enable_altscreen(screen_, 1);
        vterm_screen_reset(screen_, 1);
    }
    ~EmulatedScreen() { vterm_free(terminal_); }
    EmulatedScreen(const EmulatedScreen&) = delete;
    EmulatedScreen& operator=(const EmulatedScreen&) = delete;

    void write(const char* bytes, std::size_t length) {
        vterm_input_write(terminal_, bytes, length);
    }

    // The rows shown, each ended by a line feed, in UTF-8.
    std::string text() const {
        std::string shown;
        for (int row = 0; row < rows_; ++row) {
            for (int column = 0; column < columns_; ++column) {
                VTermScreenCell cell{};
                vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
                appendUtf8(shown, cell.chars[0] == 0 ? U' ' : cell.chars[0]);
                column += cell.width > 1 ? cell.width - 1 : 0;
            }
            shown += '\n';
        }
        return shown;
    }
    int bells() const { return bells_; }
    bool alternate() const { return alternate_; }
    bool cursorVisible() const { return cursorVisible_; }

  private:
    static void appendUtf8(std::string& text, char32_t c) {
        if (c < 0x80) {
            text += static_cast<char>(c);
        } else if (c < 0x800) {
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            text += static_cast<char>(0xE0 | (c >> 12));
            text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            text += static_cast<char>(0xF0 | (c >> 18));
            text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }

    int rows_;
    int columns_;
    VTerm* terminal_;
    VTermScreen* screen_ = nullptr;
    VTermScreenCallbacks callbacks_{};
    int bells_ = 0;
    bool alternate_ = false;
    bool cursorVisible_ = true;
};

class PtyRun {
  public:
    struct Setup {
        std::string typedAhead;  // waiting as input before the child starts
        unsigned short rows = 30;
        unsigned short columns = 80;
        // Runs in the child, which then ends; writes its report on the descriptor.
        std::function<void(int reportFd)> child;
    };

    // A terminal that reports no size is emulated as 80 x 30.
    explicit PtyRun(const Setup& setup)
        : screen_(setup.rows > 0 ? setup.rows : 30, setup.columns > 0 ? setup.columns : 80) {
        using namespace std::chrono_literals;
        winsize size{};
        size.ws_row = setup.rows;
        size.ws_col = setup.columns;
        int slave = -1;
        if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) {
            ADD_FAILURE() << "no pseudo-terminal";
            return;
        }
        tcgetattr(master_, &settingsBefore_);
        type(setup.typedAhead);
        int report[2];
        if (pipe(report) != 0) {
            ADD_FAILURE() << "no pipe";
            return;
        }
        std::fflush(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            close(master_);
            close(report[0]);
            setsid();
            ioctl(slave, TIOCSCTTY, 0);
            dup2(slave, STDIN_FILENO);
            dup2(slave, STDOUT_FILENO);
            close(slave);
            setup.child(report[1]);
            _exit(0);
        }
        close(slave);
        close(report[1]);
        report_ = report[0];
    }
    ~PtyRun() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        closeTerminal();
        if (report_ >= 0) {
            close(report_);
        }
    }
    PtyRun(const PtyRun&) = delete;
    PtyRun& operator=(const PtyRun&) = delete;

    // Types `keys`, reading what the terminal shows meanwhile; false (and a
    // failure) when the terminal takes no more for 10 seconds.
    bool type(const std::string& keys) {
        using namespace std::chrono_literals;
        auto deadline = std::chrono::steady_clock::now() + 10s;
        for (std::size_t at = 0; at < keys.size();) {
            pollfd ready{master_, POLLOUT | POLLIN, 0};
            if (poll(&ready, 1, 20) > 0 && (ready.revents & POLLIN) != 0) {
                readOutput(0);
            }
            if ((ready.revents & POLLOUT) != 0) {
                const int flags = fcntl(master_, F_GETFL);
                fcntl(master_, F_SETFL, flags | O_NONBLOCK);
                const ssize_t written = write(master_, keys.data() + at, keys.size() - at);
                fcntl(master_, F_SETFL, flags);
                if (written > 0) {
                    at += static_cast<std::size_t>(written);
                    deadline = std::chrono::steady_clock::now() + 10s;
                } else if (written < 0 && errno != EAGAIN && errno != EINTR) {
                    ADD_FAILURE() << "typing failed";
                    return false;
                }
            }
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the terminal took no more keys, " << keys.size() - at << " left";
                return false;
            }
        }
        return true;
    }

    // Types `keys` and waits until the child has read them (its read calls
    // have taken that many more bytes, as /proc tells); false (and a failure)
    // after 20 seconds.
    bool typeAndWaitUntilRead(const std::string& keys) {
        using namespace std::chrono_literals;
        const long long before = bytesRead();
        if (before < 0 || !type(keys)) {
            ADD_FAILURE() << "cannot tell what the child read";
            return false;
        }
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (bytesRead() < before + static_cast<long long>(keys.size())) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the child never read \"" << keys << "\"";
                return false;
            }
            readOutput(0);
            std::this_thread::sleep_for(100us);
        }
        return true;
    }

    // Reads what the terminal shows until `text` appears after what earlier
    // waits found; false after 20 seconds.
    bool waitFor(const std::string& text) {
        using namespace std::chrono_literals;
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (output_.find(text, searchFrom_) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the terminal never showed \"" << text << "\"";
                return false;
            }
            readOutput(100);
        }
        searchFrom_ = output_.find(text, searchFrom_) + text.size();
        return true;
    }

    // Reads the child's report until it holds `text` (after earlier waits); false after 20 seconds.
    bool waitForReport(const std::string& text) {
        using namespace std::chrono_literals;
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (report_text_.find(text, reportFrom_) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the child never reported \"" << text << "\"";
                return false;
            }
            readOutput(0);
            pollfd ready{report_, POLLIN, 0};
            if (poll(&ready, 1, 20) > 0) {
                char bytes[256];
                const ssize_t got = read(report_, bytes, sizeof bytes);
                if (got > 0) {
                    report_text_.append(bytes, static_cast<std::size_t>(got));
                }
            }
        }
        reportFrom_ = report_text_.find(text, reportFrom_) + text.size();
        return true;
    }

    // Reads what the terminal shows until `text` appears, its line feeds
    // matching the terminal's CR LF; false after 20 seconds.
    bool waitForLines(const std::string& text) {
        using namespace std::chrono_literals;
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (lines().find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the terminal never showed \"" << text << "\"";
                return false;
            }
            readOutput(100);
        }
        return true;
    }

    // What the terminal showed, its CR LF read as LF.
    std::string lines() const {
        std::string text;
        for (std::size_t at = 0; at < output_.size(); ++at) {
            if (!(output_[at] == '\r' && at + 1 < output_.size() && output_[at + 1] == '\n')) {
                text += output_[at];
            }
        }
        return text;
    }

    const std::string& output() const { return output_; }
    bool showed(const std::string& text) const { return output_.find(text) != std::string::npos; }

    // Reads what the child writes until the emulated screen shows `text`;
    // false after 20 seconds.
    bool waitForScreen(const std::string& text) {
        return waitUntil([&] { return screen_.text().find(text) != std::string::npos; },
                         "the screen never showed \"" + text + "\"");
    }
    // Reads until the emulated terminal has rung its bell `count` times in all.
    bool waitForBells(int count) {
        return waitUntil([&] { return screen_.bells() >= count; },
                         "the terminal's bell never rang " + std::to_string(count) + " times");
    }
    // Whether the emulated screen showed `text` after any of the reads so far.
    bool screenShowed(const std::string& text) const {
        return screensSeen_.find(text) != std::string::npos;
    }
    const EmulatedScreen& screen() const { return screen_; }

    void signal(int number) const { kill(pid_, number); }

    // The terminal's settings as the child's side has them, and as they were
    // before the child began.
    termios settings() const {
        termios now{};
        tcgetattr(master_, &now);
        return now;
    }
    const termios& settingsBefore() const { return settingsBefore_; }

    // The terminal closes: its other side is gone.
    void closeTerminal() {
        if (master_ >= 0) {
            close(master_);
            master_ = -1;
        }
    }

    // Waits up to 10 seconds for the child to end (reading the terminal
    // meanwhile). False when it has not ended; otherwise `exitStatus` holds
    // its status and the result is its whole report.
    bool finish(int& exitStatus, std::string& report) {
        using namespace std::chrono_literals;
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        int status = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            const pid_t done = waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                reaped_ = true;
                break;
            }
            if (master_ < 0 || !readOutput(20)) {
                std::this_thread::sleep_for(20ms);
            }
        }
        if (!reaped_) {
            return false;  // still running: it hung or spins
        }
        while (readOutput(0)) {  // what it showed last
        }
        exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        char bytes[256];
        ssize_t got = 0;
        while ((got = read(report_, bytes, sizeof bytes)) > 0) {
            report_text_.append(bytes, static_cast<std::size_t>(got));
        }
        report = report_text_;
        return true;
    }

  private:
    bool waitUntil(const std::function<bool()>& done, const std::string& failure) {
        using namespace std::chrono_literals;
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << failure << "; it shows:\n" << screen_.text();
                return false;
            }
            readOutput(100);
        }
        return true;
    }

    // The bytes the child's read calls have taken so far (rchar); -1 unknown.
    long long bytesRead() const {
        std::FILE* io = std::fopen(("/proc/" + std::to_string(pid_) + "/io").c_str(), "r");
        if (io == nullptr) {
            return -1;
        }
        long long count = -1;
        char name[32];
        long long value = 0;
        while (std::fscanf(io, "%31s %lld", name, &value) == 2) {
            if (std::string_view(name) == "rchar:") {
                count = value;
            }
        }
        std::fclose(io);
        return count;
    }

    // Reads what is there within `ms` milliseconds; false when nothing came.
    bool readOutput(int ms) {
        if (master_ < 0) {
            return false;
        }
        pollfd ready{master_, POLLIN, 0};
        if (poll(&ready, 1, ms) <= 0) {
            return false;
        }
        char bytes[4096];
        const ssize_t got = read(master_, bytes, sizeof bytes);
        if (got <= 0) {
            return false;
        }
        output_.append(bytes, static_cast<std::size_t>(got));
        // The screen is also seen as it was just before the program leaves the
        // alternate screen, whatever came with that in the same read.
        const std::string_view read(bytes, static_cast<std::size_t>(got));
        const std::size_t leave = read.find("\x1b[?1049l");
        if (leave != std::string_view::npos) {
            screen_.write(read.data(), leave);
            screensSeen_ += screen_.text();
        }
        const std::size_t rest = leave == std::string_view::npos ? 0 : leave;
        screen_.write(read.data() + rest, read.size() - rest);
        screensSeen_ += screen_.text();
        return true;
    }

    int master_ = -1;
    int report_ = -1;
    pid_t pid_ = -1;
    bool reaped_ = false;
    termios settingsBefore_{};
    std::string output_;
    EmulatedScreen screen_;
    std::string screensSeen_;  // the emulated screen's text after each read
    std::size_t searchFrom_ = 0;
    std::string report_text_;
    std::size_t reportFrom_ = 0;
};

// In the child: the real terminal front end on the pseudo-terminal as the
// program opens it (TERM=xterm-256color, a UTF-8 locale, ESCDELAY as given or
// unset), its display taken; the child ends with status 3 without the
// termination handlers, 4 without the front end.
inline std::unique_ptr<frontends::FrontEnd> openTerminalInChild(const char* escapeDelay) {
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    if (escapeDelay != nullptr) {
        setenv("ESCDELAY", escapeDelay, 1);
    } else {
        unsetenv("ESCDELAY");
    }
    if (!services::installTerminationHandlers()) {
        _exit(3);
    }
    auto opened =
        frontends::openTerminalFrontEnd(frontends::FrontEndContext{services::terminationFd()});
    if (!opened || !(*opened)->display().takeMode()) {
        _exit(4);
    }
    return std::move(*opened);
}

}  // namespace daywell::testing
